#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// The paging block of a reply ("pagination"); 0 where a key is missing.
struct Pagination {
  long long page = 0;
  long long rows = 0;
  long long total = 0;
  long long totalPage = 0;

  static std::shared_ptr<Pagination> initWithAttribute(const foundation::Value& dict);
  static FieldTable<Pagination> fields();
};

}  // namespace tlvo
