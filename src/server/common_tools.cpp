/*
 * Copies decoded JSON values into record fields and builds mapped record trees. The assign helpers
 * change a field only when the value has a numeric reading (a number, boolean or string), and
 * otherwise leave the field as it was. initArrayWithAttributesWithObjCls turns an object into one
 * record and an array into a list of records, both through the record class's factory.
 */
#include "server/common_tools.h"

#include "server/field_table.h"

namespace tlvo {

namespace field::detail {

void assignNumber(foundation::Value& field, const foundation::Value& value) {
  switch (value.type()) {
    case foundation::Value::value_t::number_integer:
    case foundation::Value::value_t::number_unsigned:
    case foundation::Value::value_t::number_float:
      field = value;
      break;
    case foundation::Value::value_t::boolean:
      // true is stored as 1 and false as 0.
      field = value.get<bool>() ? 1 : 0;
      break;
    case foundation::Value::value_t::string:
      field = foundation::numberOf(value);
      break;
    // Null, object and array values leave the field unchanged.
    default:
      break;
  }
}

static bool hasNumberReading(const foundation::Value& value) {
  return value.is_number() || value.is_boolean() || value.is_string();
}

void assignReal(double& field, const foundation::Value& value) {
  if (hasNumberReading(value)) field = foundation::numberOf(value);
}

void assignInteger(long long& field, const foundation::Value& value) {
  if (hasNumberReading(value)) field = foundation::integerOf(value);
}

}  // namespace field::detail

MappedNode::MappedNode(std::shared_ptr<BaseDomain> record)
    : shape_(Shape::Record), record_(std::move(record)) {}

MappedNode::MappedNode(std::vector<std::shared_ptr<BaseDomain>> records)
    : shape_(Shape::List), list_(std::move(records)) {}

const char* fieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Number:
      return "number";
    case FieldKind::Text:
      return "text";
    case FieldKind::Real:
      return "real";
    case FieldKind::Integer:
      return "integer";
    case FieldKind::Value:
      return "value";
    case FieldKind::Record:
      return "record";
    case FieldKind::RecordList:
      return "list";
  }
  // Reached only for a value outside the named kinds.
  return "";
}

MappedNode CommonTools::initArrayWithAttributesWithObjCls(const foundation::Value& value, RecordClass cls) {
  // Without a factory nothing is mapped, and the default node is returned.
  if (!cls.make) return {};
  if (value.is_object()) return MappedNode(cls.make(value));
  if (!value.is_array()) return {};
  std::vector<std::shared_ptr<BaseDomain>> records;
  records.reserve(value.size());
  // Elements that are not objects are skipped, so [{...}, 3, {...}] gives two records.
  for (const auto& element : value)
    if (element.is_object()) records.push_back(cls.make(element));
  return MappedNode(std::move(records));
}

}  // namespace tlvo
