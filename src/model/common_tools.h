#pragma once

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "model/base_domain.h"

namespace tlvo {

// A record class as the reply entry points take it: it makes one record of its class from a
// dictionary, through the class's own initWithAttribute.
struct RecordClass {
  std::shared_ptr<BaseDomain> (*make)(const foundation::Value& dict) = nullptr;

  template <class R>
  static RecordClass of() {
    return {[](const foundation::Value& dict) -> std::shared_ptr<BaseDomain> {
      return R::initWithAttribute(dict);
    }};
  }
};

// What a reply node becomes: one record (the node was a dictionary), a list of records (the
// node was a list; elements that are not dictionaries are skipped), or nothing (the node was
// missing, null, or neither a dictionary nor a list). Callers treat nothing as no records.
class MappedNode {
 public:
  enum class Shape { None, Record, List };

  MappedNode() = default;
  explicit MappedNode(std::shared_ptr<BaseDomain> record);
  explicit MappedNode(std::vector<std::shared_ptr<BaseDomain>> records);

  Shape shape() const { return shape_; }
  bool isNone() const { return shape_ == Shape::None; }
  bool isRecord() const { return shape_ == Shape::Record; }
  bool isList() const { return shape_ == Shape::List; }

  // The record when the node was one dictionary of class R; otherwise null.
  template <class R>
  std::shared_ptr<R> record() const {
    return std::dynamic_pointer_cast<R>(record_);
  }
  // The records of class R when the node was a list; otherwise empty.
  template <class R>
  std::vector<std::shared_ptr<R>> records() const {
    std::vector<std::shared_ptr<R>> out;
    out.reserve(list_.size());
    for (const auto& r : list_)
      if (auto typed = std::dynamic_pointer_cast<R>(r)) out.push_back(std::move(typed));
    return out;
  }
  const std::vector<std::shared_ptr<BaseDomain>>& list() const { return list_; }

 private:
  Shape shape_ = Shape::None;
  std::shared_ptr<BaseDomain> record_;
  std::vector<std::shared_ptr<BaseDomain>> list_;
};

// "number", "text", "real", "integer", "value", "record" or "list".
const char* fieldKindName(FieldKind kind);

// The mapper from a decoded reply dictionary to records. A record's fields take the values
// of the reply keys of the same names, through the record's field table (R::fields()).
class CommonTools {
 public:
  // {"names": [field names], "attributes": [their kinds]}, in declaration order.
  template <class R>
  static foundation::Value getPropertys() {
    foundation::Value names = foundation::Value::array(), attributes = foundation::Value::array();
    for (const auto& f : R::fields()) {
      names.push_back(f.name);
      attributes.push_back(fieldKindName(f.kind));
    }
    return {{"names", std::move(names)}, {"attributes", std::move(attributes)}};
  }

  // Fills target's own fields from dict: a missing or null key leaves the field as it was,
  // keys without a field are ignored. A dict that is not a dictionary changes nothing.
  template <class R>
  static R& initWithAttributeWithObjClass(const foundation::Value& dict, R& target) {
    if (!dict.is_object()) return target;
    // The dictionary keeps its keys sorted: one pass over it and the fields sorted by name
    // finds every key that has a field.
    const auto& object = dict.get_ref<const foundation::Value::object_t&>();
    const auto& fields = fieldsByName<R>();
    auto entry = object.begin();
    auto field = fields.begin();
    while (entry != object.end() && field != fields.end()) {
      int order = std::string_view(entry->first).compare((*field)->name);
      if (order < 0) {
        ++entry;
      } else if (order > 0) {
        ++field;
      } else {
        if (!entry->second.is_null()) (*field)->assign(target, entry->second);
        ++entry;
        ++field;
      }
    }
    return target;
  }

  // A new record of class R made by the class's own initWithAttribute.
  template <class R>
  static std::shared_ptr<R> initWithAttributeWithObjCls(const foundation::Value& dict) {
    return R::initWithAttribute(dict);
  }

  // A new plain record of class R filled from dict: what initWithAttribute does.
  template <class R>
  static std::shared_ptr<R> filled(const foundation::Value& dict) {
    auto record = std::make_shared<R>();
    initWithAttributeWithObjClass(dict, *record);
    return record;
  }

  // A dictionary gives one record, a list one record per dictionary element; anything else
  // (null included) gives nothing.
  static MappedNode initArrayWithAttributesWithObjCls(const foundation::Value& value, RecordClass cls);

 private:
  template <class R>
  static const std::vector<const Field<R>*>& fieldsByName() {
    static const std::vector<const Field<R>*> sorted = [] {
      std::vector<const Field<R>*> fields;
      for (const auto& f : R::fields()) fields.push_back(&f);
      std::sort(fields.begin(), fields.end(), [](auto* a, auto* b) { return a->name < b->name; });
      return fields;
    }();
    return sorted;
  }
};

}  // namespace tlvo
