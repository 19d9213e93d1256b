#pragma once

#include <httplib.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// Gzips text handed over in pieces, a block at a time, so that the text itself is never held whole:
// 30 MB of brackets is some 30 KB.
class GzipWriter {
 public:
  static constexpr size_t kBlockBytes = 64 * 1024;

  void append(std::string_view piece) {
    block_ += piece;
    if (block_.size() >= kBlockBytes) flush(false);
  }
  std::string finish() {
    flush(true);
    return std::move(out_);
  }

 private:
  void flush(bool last) {
    gzip_.compress(block_.data(), block_.size(), last, [this](const char* data, size_t size) {
      out_.append(data, size);
      return true;
    });
    block_.clear();
  }
  httplib::detail::gzip_compressor gzip_;
  std::string block_;
  std::string out_;
};

// A piece of text repeated.
struct TextRun {
  std::string piece;
  size_t times;
};

// The text of the runs one after the other, gzipped.
inline std::string gzippedRuns(const std::vector<TextRun>& runs) {
  GzipWriter gzip;
  for (const auto& run : runs) {
    const size_t perBlock = std::max<size_t>(1, GzipWriter::kBlockBytes / run.piece.size());
    std::string block;
    for (size_t i = 0; i < std::min(run.times, perBlock); ++i) block += run.piece;
    for (size_t left = run.times; left > 0;) {
      size_t times = std::min(left, perBlock);
      gzip.append(std::string_view(block).substr(0, times * run.piece.size()));
      left -= times;
    }
  }
  return gzip.finish();
}

// "[[[...]]]": `depth` lists nested in one another, twice `depth` bytes of text.
inline std::string gzippedNestedLists(size_t depth) {
  return gzippedRuns({{"[", depth}, {"]", depth}});
}

// "[{},{},...]": `count` empty dictionaries in a list, 3 bytes of text each.
inline std::string gzippedEmptyDictionaries(size_t count) {
  return gzippedRuns({{"[{}", 1}, {",{}", count - 1}, {"]", 1}});
}

// {"k000...0":0,"k000...1":0,...}: one dictionary of `count` distinct keys of `keyLength` characters
// (a "k" and the member's number, zero-padded), each 0, handed to `take` a member at a time;
// keyLength + 5 bytes of text a member.
template <typename Take>
void distinctKeys(size_t count, size_t keyLength, Take take) {
  take("{");
  std::string member;
  for (size_t i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    member.assign(i ? ",\"k" : "\"k");
    member.append(keyLength - 1 - std::min(keyLength - 1, number.size()), '0');
    member.append(number).append("\":0");
    take(std::string_view(member));
  }
  take("}");
}

inline std::string gzippedDistinctKeys(size_t count, size_t keyLength) {
  GzipWriter gzip;
  distinctKeys(count, keyLength, [&gzip](std::string_view piece) { gzip.append(piece); });
  return gzip.finish();
}

// Answers with a JSON body that is already gzipped, as a server that keeps its replies compressed
// sends it. The content type carries a charset: the test server compresses only a body whose type is
// exactly "application/json", so it sends this one as it is.
inline void answerGzippedJson(httplib::Response& response, const std::string& gzipped) {
  response.set_header("Content-Encoding", "gzip");
  response.set_content(gzipped, "application/json; charset=UTF-8");
}

}  // namespace testsupport
