#pragma once

// Makers of the entries of a record's field table. A record's .cpp lists its fields in
// declaration order:
//   constexpr Field<Bill> kFields[] = {TLVO_FIELD(Bill, number, base_miles), ...};

#include <memory>
#include <type_traits>
#include <vector>

#include "model/base_domain.h"

namespace tlvo::field {

namespace detail {

template <class>
struct Member;
template <class R, class T>
struct Member<T R::*> {
  using Record = R;
  using Type = T;
};

template <class>
struct Element;
template <class T>
struct Element<std::shared_ptr<T>> {
  using Type = T;
};
template <class T>
struct Element<std::vector<std::shared_ptr<T>>> {
  using Type = T;
};

// Text and value fields: the value as sent.
inline void assignAsSent(foundation::Value& field, const foundation::Value& value) {
  field = value;
}
// Number field: a number as sent, true/false as 1/0, a text by its leading number.
void assignNumber(foundation::Value& field, const foundation::Value& value);
// Identifier field: a whole number within 64 bits, sent as a number or as the whole text of one;
// anything else (a fraction, a number past 64 bits or past a double's whole numbers, other text,
// true/false) leaves the field alone, so no such id is kept or sent back.
void assignIdentifier(foundation::Value& field, const foundation::Value& value);
void assignRealIdentifier(double& field, const foundation::Value& value);
// Real and integer fields take the number reading of a number, true/false or a text.
void assignReal(double& field, const foundation::Value& value);
void assignInteger(long long& field, const foundation::Value& value);

template <class T>
void assignRecord(std::shared_ptr<T>& field, const foundation::Value& value) {
  if (value.is_object()) field = T::initWithAttribute(value);
}

// A list gives one record per dictionary element (other elements are skipped); a single
// dictionary gives a list of one.
template <class T>
void assignRecordList(std::vector<std::shared_ptr<T>>& field, const foundation::Value& value) {
  if (value.is_object()) {
    field = {T::initWithAttribute(value)};
  } else if (value.is_array()) {
    std::vector<std::shared_ptr<T>> records;
    records.reserve(value.size());
    for (const auto& element : value)
      if (element.is_object()) records.push_back(T::initWithAttribute(element));
    field = std::move(records);
  }
}

}  // namespace detail

template <auto M>
using RecordOf = typename detail::Member<decltype(M)>::Record;
template <auto M>
using ElementOf = typename detail::Element<typename detail::Member<decltype(M)>::Type>::Type;

// An entry whose assign hands the member and the reply value to Assign.
template <auto M, FieldKind K, auto Assign>
constexpr Field<RecordOf<M>> make(std::string_view name) {
  return {name, K, [](RecordOf<M>& r, const foundation::Value& v) { Assign(r.*M, v); }};
}

template <auto M>
constexpr auto number(std::string_view name) {
  return make<M, FieldKind::Number, detail::assignNumber>(name);
}
template <auto M>
constexpr auto identifier(std::string_view name) {
  if constexpr (std::is_same_v<typename detail::Member<decltype(M)>::Type, double>) {
    return make<M, FieldKind::Real, detail::assignRealIdentifier>(name);
  } else {
    return make<M, FieldKind::Number, detail::assignIdentifier>(name);
  }
}
template <auto M>
constexpr auto text(std::string_view name) {
  return make<M, FieldKind::Text, detail::assignAsSent>(name);
}
template <auto M>
constexpr auto real(std::string_view name) {
  return make<M, FieldKind::Real, detail::assignReal>(name);
}
template <auto M>
constexpr auto integer(std::string_view name) {
  return make<M, FieldKind::Integer, detail::assignInteger>(name);
}
template <auto M>
constexpr auto value(std::string_view name) {
  return make<M, FieldKind::Value, detail::assignAsSent>(name);
}
template <auto M>
constexpr auto record(std::string_view name) {
  return make<M, FieldKind::Record, detail::assignRecord<ElementOf<M>>>(name);
}
template <auto M>
constexpr auto recordList(std::string_view name) {
  return make<M, FieldKind::RecordList, detail::assignRecordList<ElementOf<M>>>(name);
}

}  // namespace tlvo::field

// One table entry; the field's name is its reply key.
#define TLVO_FIELD(Record, kind, member) ::tlvo::field::kind<&Record::member>(#member)
