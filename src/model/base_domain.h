#pragma once

#include <span>
#include <string_view>

#include "platform/foundation/value.h"

namespace tlvo {

// The base of the server records. A record is filled from a reply dictionary by CommonTools,
// through the record's own table of fields.
class BaseDomain {
 public:
  virtual ~BaseDomain() = default;
};

// How a field takes the reply value under its key (never called for a missing key or a null).
enum class FieldKind {
  Number,      // foundation::Value holding a number: numbers as sent, text by its leading number
  Text,        // foundation::Value holding whatever the reply sent under the key
  Real,        // double: the number reading of a number or text
  Integer,     // long long: the integer reading of a number or text
  Value,       // foundation::Value: the decoded value unchanged, of any type
  Record,      // std::shared_ptr<R>: a dictionary made into a record
  RecordList,  // std::vector<std::shared_ptr<R>>: a list made into records, one per dictionary
};

// One field of a record: its name (also the reply key that fills it), its kind and how it
// is assigned. A value of a type the field cannot take is left alone, as if the key were
// missing.
template <class R>
struct Field {
  std::string_view name;
  FieldKind kind;
  void (*assign)(R& target, const foundation::Value& value);
};

// A record's own fields in declaration order (never those of its base class).
template <class R>
using FieldTable = std::span<const Field<R>>;

}  // namespace tlvo
