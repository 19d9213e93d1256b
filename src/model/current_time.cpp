/*
 * Maps the server clock node of an order reply onto CurrentTime; timezone_type takes a number
 * reading, while date and timezone keep the values as sent.
 */
#include "model/current_time.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
constexpr Field<CurrentTime> kFields[] = {
    TLVO_FIELD(CurrentTime, text, date),
    TLVO_FIELD(CurrentTime, text, timezone),
    TLVO_FIELD(CurrentTime, number, timezone_type),
};
}  // namespace

FieldTable<CurrentTime> CurrentTime::fields() {
  return kFields;
}

std::shared_ptr<CurrentTime> CurrentTime::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<CurrentTime>(dict);
}

}  // namespace tlvo
