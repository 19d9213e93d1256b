#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tlvo {

// One in-app string table, filled by its subclass.
class LanguageContent {
 public:
  LanguageContent() = default;
  virtual ~LanguageContent() = default;

  // The table's text for key; nullopt when the key is not in it.
  std::optional<std::string> getString(const std::string& key) const;
  size_t count() const { return m_contentDic.size(); }

 protected:
  std::map<std::string, std::string> m_contentDic;
};

class ChineseSimplifiedContent : public LanguageContent {
 public:
  ChineseSimplifiedContent();
};

class EnglishContent : public LanguageContent {
 public:
  EnglishContent();
};

// The account screens' titles, buttons and placeholders. Both tables are built once per
// process, Chinese first; every look-up answers from the Chinese table.
class LanguageManager {
 public:
  // Builds the tables on first call; safe when first called from several threads at once.
  static void Singleton();
  // The Chinese text for key; nullopt for a key that is not in the table.
  static std::optional<std::string> getString(const std::string& key);

 private:
  static const std::vector<std::shared_ptr<LanguageContent>>& tables();
};

}  // namespace tlvo
