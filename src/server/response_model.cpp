/*
 * Reads the server's reply envelope and hands its outcome to success or failure callbacks.
 * envelopeOf fills a ResponseModel from every field but "data", and succeeded asks that model
 * whether the reply succeeded. The records a caller wants are read from the reply itself, under
 * "data" or a named top-level key. mapNodes and deliverNodes split one entry point in two, so
 * mapping can happen before delivery.
 */
#include "server/response_model.h"

#include <cmath>

#include "model/field_table.h"

namespace tlvo {

namespace {

// data is declared as a value field, the kind envelopeOf skips.
constexpr Field<ResponseModel> kFields[] = {
    TLVO_FIELD(ResponseModel, value, data),
    TLVO_FIELD(ResponseModel, integer, success),
    TLVO_FIELD(ResponseModel, text, error_code),
    TLVO_FIELD(ResponseModel, record, pagination),
};

// The envelope of a reply without a copy of its "data": the entry points read the nodes from
// the reply itself.
std::shared_ptr<ResponseModel> envelopeOf(const foundation::Value& reply) {
  // A reply that is not an object has no envelope, and every entry point then takes its failure
  // path with kNoData.
  if (!reply.is_object()) return nullptr;
  auto model = std::make_shared<ResponseModel>();
  for (const auto& f : ResponseModel::fields()) {
    if (f.kind == FieldKind::Value) continue;
    const auto& value = foundation::valueAt(reply, f.name);
    if (!value.is_null()) f.assign(*model, value);
  }
  return model;
}

bool succeeded(const std::shared_ptr<ResponseModel>& model) {
  return model && model->checkStatus();
}

// A code formatted as a number: whole digits, no grouping; no text for anything else.
ErrorText codeAsNumber(const foundation::Value& code) {
  if (code.is_number_integer() || code.is_number_unsigned()) return foundation::textOf(code);
  // For example, 12.0 gives "12" and 12.6 gives "13".
  if (code.is_number_float() || code.is_boolean())
    return foundation::formatNumber(std::nearbyint(foundation::numberOf(code)));
  return std::nullopt;
}

ErrorText errorTextOf(const std::shared_ptr<ResponseModel>& model, bool codeAsWritten) {
  // With codeAsWritten, a text code such as "E12" passes through; without it, a text code gives no
  // ErrorText at all.
  if (!model || model->error_code.is_null()) return ServerErrorCode::kNoData;
  return codeAsWritten ? ErrorText(foundation::textOf(model->error_code)) : codeAsNumber(model->error_code);
}

}  // namespace

// Empty until set; showLoginExpiredAlert then calls nothing but still reports the code as expired.
std::function<void(const std::shared_ptr<ui::ViewController>&)> ResponseModel::onLoginExpired;

FieldTable<ResponseModel> ResponseModel::fields() {
  return kFields;
}

std::shared_ptr<ResponseModel> ResponseModel::initWithAttribute(const foundation::Value& dict) {
  if (!dict.is_object()) return nullptr;
  return CommonTools::filled<ResponseModel>(dict);
}

bool ResponseModel::initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
    const foundation::Value& reply, const std::vector<RecordClass>& classes,
    const std::vector<std::string>& names, const NodesBlock& success, const ErrorBlock& failure) {
  return deliverNodes(mapNodes(reply, classes, names), success, failure);
}

ResponseModel::MappedNodes ResponseModel::mapNodes(const foundation::Value& reply,
                                                   const std::vector<RecordClass>& classes,
                                                   const std::vector<std::string>& names) {
  MappedNodes mapped;
  auto model = envelopeOf(reply);
  mapped.succeeded = succeeded(model);
  if (!mapped.succeeded) {
    // This entry point keeps the code as written; the others keep only codes that are numbers.
    mapped.error = errorTextOf(model, true);
    return mapped;
  }
  const auto& data = foundation::valueAt(reply, "data");
  mapped.nodes.reserve(classes.size());
  // One node per class, in class order: a class with no name at its index gets an empty node, and
  // names past the last class are ignored.
  for (size_t i = 0; i < classes.size(); ++i) {
    if (i < names.size())
      mapped.nodes.push_back(
          CommonTools::initArrayWithAttributesWithObjCls(foundation::valueAt(data, names[i]), classes[i]));
    else
      mapped.nodes.emplace_back();
  }
  return mapped;
}

bool ResponseModel::deliverNodes(const MappedNodes& mapped, const NodesBlock& success,
                                 const ErrorBlock& failure) {
  if (!mapped.succeeded) {
    if (failure) failure(mapped.error);
    return false;
  }
  if (success) success(mapped.nodes);
  return true;
}

bool ResponseModel::
    initWithSingleClassAttributesAndObjClsAndNodeNameAndRequestSuccessBlockAndRequestErrorBlock(
        const foundation::Value& reply, RecordClass cls, const std::string& nodeName,
        const NodeBlock& success, const ErrorBlock& failure) {
  auto model = envelopeOf(reply);
  if (!succeeded(model)) {
    if (failure) failure(errorTextOf(model, false));
    return false;
  }
  // The records come from the reply's top-level nodeName, not from data, and go out with the
  // envelope's pagination.
  if (success)
    success(CommonTools::initArrayWithAttributesWithObjCls(foundation::valueAt(reply, nodeName), cls),
            model->pagination);
  return true;
}

bool ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
    const foundation::Value& reply, const ReplyBlock& success, const ErrorBlock& failure) {
  auto model = envelopeOf(reply);
  if (!succeeded(model)) {
    if (failure) failure(errorTextOf(model, false));
    return false;
  }
  if (success) success(reply);
  return true;
}

bool ResponseModel::initWithAttributesWithErrorDataAndRequestSuccessBlockAndRequestErrorBlock(
    const foundation::Value& reply, const ReplyBlock& success, const ErrorDataBlock& failure) {
  auto model = envelopeOf(reply);
  if (!succeeded(model)) {
    if (failure) {
      // Static so the reference handed to failure stays valid; data goes out only when the
      // envelope named an error code.
      static const foundation::Value kNull;
      bool named = model && !model->error_code.is_null();
      failure(errorTextOf(model, false), named ? foundation::valueAt(reply, "data") : kNull);
    }
    return false;
  }
  if (success) success(reply);
  return true;
}

bool ResponseModel::showLoginExpiredAlert(const ErrorText& error,
                                          const std::shared_ptr<ui::ViewController>& screen) {
  // True for any login-expired code, whether or not a handler is set.
  if (!ServerErrorCode::isLoginExpired(error)) return false;
  if (onLoginExpired) onLoginExpired(screen);
  return true;
}

}  // namespace tlvo
