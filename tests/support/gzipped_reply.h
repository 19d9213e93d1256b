#pragma once

#include <httplib.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// A piece of text repeated.
struct TextRun {
  std::string piece;
  size_t times;
};

// The text of the runs one after the other, gzipped a block at a time, so that the text itself is
// never held whole: 30 MB of brackets is some 30 KB.
inline std::string gzippedRuns(const std::vector<TextRun>& runs) {
  constexpr size_t kBlockBytes = 64 * 1024;
  httplib::detail::gzip_compressor gzip;
  std::string out;
  auto keep = [&out](const char* data, size_t size) {
    out.append(data, size);
    return true;
  };
  for (const auto& run : runs) {
    const size_t perBlock = std::max<size_t>(1, kBlockBytes / run.piece.size());
    std::string block;
    for (size_t i = 0; i < std::min(run.times, perBlock); ++i) block += run.piece;
    for (size_t left = run.times; left > 0;) {
      size_t times = std::min(left, perBlock);
      gzip.compress(block.data(), times * run.piece.size(), false, keep);
      left -= times;
    }
  }
  gzip.compress("", 0, true, keep);
  return out;
}

// "[[[...]]]": `depth` lists nested in one another, twice `depth` bytes of text.
inline std::string gzippedNestedLists(size_t depth) {
  return gzippedRuns({{"[", depth}, {"]", depth}});
}

// Answers with a JSON body that is already gzipped, as a server that keeps its replies compressed
// sends it. The content type carries a charset: the test server compresses only a body whose type is
// exactly "application/json", so it sends this one as it is.
inline void answerGzippedJson(httplib::Response& response, const std::string& gzipped) {
  response.set_header("Content-Encoding", "gzip");
  response.set_content(gzipped, "application/json; charset=UTF-8");
}

}  // namespace testsupport
