/*
 * Maps a reply's paging block onto Pagination through a table of its four integer fields.
 */
#include "server/pagination.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
// Each member is declared as an integer field under its own name.
constexpr Field<Pagination> kFields[] = {
    TLVO_FIELD(Pagination, integer, page),
    TLVO_FIELD(Pagination, integer, rows),
    TLVO_FIELD(Pagination, integer, total),
    TLVO_FIELD(Pagination, integer, totalPage),
};
}  // namespace

FieldTable<Pagination> Pagination::fields() {
  return kFields;
}

std::shared_ptr<Pagination> Pagination::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<Pagination>(dict);
}

}  // namespace tlvo
