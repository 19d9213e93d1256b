/*
 * Tests ResponseModel's four reply-handling entry points. Each reads a reply envelope, decides
 * success from its "success" field, and then calls either its success callback or its failure
 * callback, the failure one with a text taken from "error_code". The `run` helper drives any entry
 * point with counting callbacks and returns an Outcome, so one table of envelopes can check that
 * all four decide alike and differ only in how the multi-node one writes a text code. Later tests
 * cover null callbacks, the error-data variant, the model built by initWithAttribute, how the
 * multi-node and single-node entry points map named nodes into MappedNode records, and the static
 * login-expired hook, which a fixture clears after each test.
 */
#include "server/response_model.h"

#include <gtest/gtest.h>

#include "model/order.h"
#include "model/owner.h"
#include "model/walker_type.h"

namespace tlvo {
namespace {

using foundation::Value;

// What one entry point did with a reply.
struct Outcome {
  // Holds what the entry point returned; the table expects it to equal whether the reply counts as
  // a success.
  bool returned = false;
  // Callback counts let a test check that exactly one of the two callbacks ran, and only once.
  int successCalls = 0;
  int failureCalls = 0;
  ErrorText error;
  // Only the WithErrorData entry point fills this; the other three leave it null.
  Value errorData;
};

// One value per ResponseModel entry point. The envelope test prints it as an int in its trace, so
// MultiNode is 0 and WithErrorData is 3.
enum class EntryPoint { MultiNode, SingleNode, Plain, WithErrorData };

// The callbacks capture `o` by reference. The tests read the counts right after the call returns,
// so the entry points must run their callbacks before returning.
Outcome run(EntryPoint entry, const Value& reply) {
  Outcome o;
  // Shared by the three entry points whose failure callback takes only the text; WithErrorData
  // needs its own two-argument callback.
  auto fail = [&o](const ErrorText& e) {
    ++o.failureCalls;
    o.error = e;
  };
  switch (entry) {
    case EntryPoint::MultiNode:
      // Asks for one Order node named "order". The success callback ignores the mapped nodes and
      // only counts the call.
      o.returned = ResponseModel::
          initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
              reply, {RecordClass::of<Order>()}, {"order"}, [&o](const auto&) { ++o.successCalls; }, fail);
      break;
    case EntryPoint::SingleNode:
      // The single-node success callback also receives the pagination; it is ignored here.
      o.returned = ResponseModel::
          initWithSingleClassAttributesAndObjClsAndNodeNameAndRequestSuccessBlockAndRequestErrorBlock(
              reply, RecordClass::of<Order>(), "order", [&o](const auto&, const auto&) { ++o.successCalls; },
              fail);
      break;
    case EntryPoint::Plain:
      o.returned = ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
          reply, [&o](const Value&) { ++o.successCalls; }, fail);
      break;
    case EntryPoint::WithErrorData:
      o.returned = ResponseModel::initWithAttributesWithErrorDataAndRequestSuccessBlockAndRequestErrorBlock(
          reply, [&o](const Value&) { ++o.successCalls; },
          [&o](const ErrorText& e, const Value& data) {
            ++o.failureCalls;
            o.error = e;
            o.errorData = data;
          });
      break;
  }
  return o;
}

// One reply and what every entry point must do with it; the expected error text differs by entry
// point.
struct EnvelopeCase {
  const char* name;
  Value reply;
  bool succeeds;
  ErrorText multiNodeError;  // the code as written
  ErrorText otherError;      // the code formatted as a number
};

// The text reported when a failed reply carries no usable error code. Outcomes compare it by
// value, so the literal must match exactly.
const ErrorText kNoData = std::string("暂无数据");

// Worked examples: "success" as 1, "1" or true succeeds, while 2 or "true" fails. A text code
// "4003" stays "4003" for MultiNode but gives no text (nullopt) elsewhere, and 4007.0 becomes
// "4007". A null or missing code, or a reply that is not a dictionary, gives kNoData.
const EnvelopeCase kEnvelopeCases[] = {
    {"success 1", {{"success", 1}, {"data", Value::object()}}, true, {}, {}},
    {"success text 1", {{"success", "1"}}, true, {}, {}},
    {"success true", {{"success", true}}, true, {}, {}},
    {"success 0 with numeric code", {{"success", 0}, {"error_code", 4003}}, false, "4003", "4003"},
    {"success 0 with text code", {{"success", 0}, {"error_code", "4003"}}, false, "4003", std::nullopt},
    {"success 0 with fractional code", {{"success", 0}, {"error_code", 4007.0}}, false, "4007", "4007"},
    {"success 0 with null code", {{"success", 0}, {"error_code", nullptr}}, false, kNoData, kNoData},
    {"success 0 without code", {{"success", 0}}, false, kNoData, kNoData},
    {"success missing with code", {{"error_code", 4005}}, false, "4005", "4005"},
    {"success 2", {{"success", 2}, {"error_code", 4008}}, false, "4008", "4008"},
    {"success text true", {{"success", "true"}}, false, kNoData, kNoData},
    {"null reply (failed transport)", Value(), false, kNoData, kNoData},
    {"reply that is a list", Value::array({Value{{"success", 1}}}), false, kNoData, kNoData},
    {"reply that is empty text", Value(""), false, kNoData, kNoData},
};

// Crosses every envelope with every entry point, 14 × 4 runs, each expecting exactly one callback.
TEST(ResponseModelEnvelope, EveryEntryPointDecidesAndReportsAlike) {
  for (const auto& c : kEnvelopeCases) {
    for (auto entry :
         {EntryPoint::MultiNode, EntryPoint::SingleNode, EntryPoint::Plain, EntryPoint::WithErrorData}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", entry point " << static_cast<int>(entry));
      Outcome o = run(entry, c.reply);
      EXPECT_EQ(o.returned, c.succeeds);
      EXPECT_EQ(o.successCalls, c.succeeds ? 1 : 0);
      EXPECT_EQ(o.failureCalls, c.succeeds ? 0 : 1);
      // MultiNode is checked against the code as written and the others against the numeric
      // formatting; the two columns differ only for the text code.
      EXPECT_EQ(o.error, entry == EntryPoint::MultiNode ? c.multiNodeError : c.otherError);
    }
  }
}

// With both callbacks null the call must not fail, and its return value still reports the
// decision.
TEST(ResponseModelEnvelope, NullCallbacksAreAllowed) {
  Value failed = {{"success", 0}, {"error_code", 4003}};
  Value ok = {{"success", 1}, {"data", {{"order", {{"id", 1}}}}}};
  for (const auto& reply : {failed, ok}) {
    // Only the successful reply is expected to return true.
    bool expected = reply == ok;
    EXPECT_EQ(ResponseModel::
                  initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
                      reply, {RecordClass::of<Order>()}, {"order"}, nullptr, nullptr),
              expected);
    EXPECT_EQ(ResponseModel::
                  initWithSingleClassAttributesAndObjClsAndNodeNameAndRequestSuccessBlockAndRequestErrorBlock(
                      reply, RecordClass::of<Order>(), "order", nullptr, nullptr),
              expected);
    EXPECT_EQ(
        ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(reply, nullptr, nullptr),
        expected);
    EXPECT_EQ(ResponseModel::initWithAttributesWithErrorDataAndRequestSuccessBlockAndRequestErrorBlock(
                  reply, nullptr, nullptr),
              expected);
  }
}

// The plain success callback gets the whole reply, not just "data"; the extra top-level "name" key
// shows that.
TEST(ResponseModelEnvelope, PlainSuccessGetsTheWholeReply) {
  Value reply = {{"success", 1}, {"data", {{"total", "12.50"}}}, {"name", "Li"}};
  Value got;
  ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
      reply, [&](const Value& r) { got = r; }, nullptr);
  EXPECT_EQ(got, reply);
}

// The failure callback gets the reply's "data" only when "error_code" is a number or text. A null
// or missing code gives a null Value even though "data" is present, as does a null reply.
TEST(ResponseModelEnvelope, ErrorDataComesOnlyWithAnErrorCode) {
  Value data = {{"total", 3}};
  struct Case {
    Value reply;
    Value expectedData;
  } cases[] = {
      {{{"success", 0}, {"error_code", 4010}, {"data", data}}, data},
      {{{"success", 0}, {"error_code", "4010"}, {"data", data}}, data},
      {{{"success", 0}, {"error_code", nullptr}, {"data", data}}, Value()},
      {{{"success", 0}, {"data", data}}, Value()},
      {Value(), Value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    Outcome o = run(EntryPoint::WithErrorData, c.reply);
    EXPECT_EQ(o.errorData, c.expectedData);
  }
}

// Text fields are converted: "1" becomes success 1 and pagination rows "10" becomes 10, while
// error_code "x" is kept as written.
TEST(ResponseModelModel, FillsItsFourPropertiesAndThePagination) {
  Value reply = {{"success", "1"},
                 {"error_code", "x"},
                 {"data", {{"a", 1}}},
                 {"pagination", {{"page", 2}, {"rows", "10"}, {"total", 35}, {"totalPage", 4}}}};
  auto model = ResponseModel::initWithAttribute(reply);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->success, 1);
  EXPECT_TRUE(model->checkStatus());
  EXPECT_EQ(model->error_code, "x");
  EXPECT_EQ(model->data, (Value{{"a", 1}}));
  ASSERT_TRUE(model->pagination);
  EXPECT_EQ(model->pagination->rows, 10);
  // A null reply and an array both give no model, because only a dictionary can be read.
  EXPECT_FALSE(ResponseModel::initWithAttribute(Value()));
  EXPECT_FALSE(ResponseModel::initWithAttribute(Value::array()));
}

// Node names are looked up only under "data". Entries come back in class order: index 0 is an
// empty list of orders, index 1 is the owner record.
TEST(ResponseModelMultiNode, MapsEachNamedNodeUnderDataInOrder) {
  Value reply = {{"success", 1},
                 {"orders", {{{"id", 99}}}},  // top level: not read by this entry point
                 {"data", {{"orders", Value::array()}, {"owner", {{"id", 57}, {"name", "Li"}}}}}};
  std::vector<MappedNode> nodes;
  ResponseModel::initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
      reply, {RecordClass::of<Order>(), RecordClass::of<Owner>()}, {"orders", "owner"},
      [&](const std::vector<MappedNode>& n) { nodes = n; }, nullptr);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_TRUE(nodes[0].isList());
  EXPECT_TRUE(nodes[0].records<Order>().empty());
  ASSERT_TRUE(nodes[1].isRecord());
  auto owner = nodes[1].record<Owner>();
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->id, 57);
  // Fields absent from the node stay null rather than taking a default.
  EXPECT_TRUE(owner->ownerId.is_null());
  // record<T>() gives nothing when T is not the class the node was mapped as.
  EXPECT_FALSE(nodes[1].record<Order>());  // asked for as the wrong class
}

// A list node yields records in reply order, and record<Order>() on it is empty because it holds
// no single record.
TEST(ResponseModelMultiNode, AListNodeGivesRecordsInReplyOrder) {
  Value reply = {{"success", 1}, {"data", {{"order", {{{"id", 1}}, {{"id", 2}}, {{"id", 3}}}}}}};
  std::vector<MappedNode> nodes;
  ResponseModel::initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
      reply, {RecordClass::of<Order>()}, {"order"}, [&](const std::vector<MappedNode>& n) { nodes = n; },
      nullptr);
  ASSERT_EQ(nodes.size(), 1u);
  auto orders = nodes[0].records<Order>();
  ASSERT_EQ(orders.size(), 3u);
  // The ids 1, 2, 3 must sit at positions 0, 1, 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(orders[i]->id, i + 1);
  EXPECT_FALSE(nodes[0].record<Order>());
}

// A successful reply without an asked-for node keeps the positions: an empty entry stands at
// that index and the other nodes are mapped as usual.
TEST(ResponseModelMultiNode, MissingOrNullNodeGivesAnEmptyEntryAtItsIndex) {
  // Each case maps Order then Owner. The number of entries always follows the classes, two here,
  // whatever the names say.
  Value owner = {{"id", 57}};
  struct Case {
    const char* name;
    Value data;
    std::vector<std::string> names;
  } cases[] = {
      {"node missing", {{"owner", owner}}, {"orders", "owner"}},
      {"node null", {{"orders", nullptr}, {"owner", owner}}, {"orders", "owner"}},
      {"node neither dictionary nor list", {{"orders", 12}, {"owner", owner}}, {"orders", "owner"}},
      {"fewer names than classes", {{"owner", owner}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MappedNode> nodes;
    bool ok = ResponseModel::
        initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
            {{"success", 1}, {"data", c.data}}, {RecordClass::of<Order>(), RecordClass::of<Owner>()}, c.names,
            [&](const std::vector<MappedNode>& n) { nodes = n; }, nullptr);
    // A missing node does not turn a successful envelope into a failure.
    EXPECT_TRUE(ok);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_TRUE(nodes[0].isNone());
    EXPECT_TRUE(nodes[0].records<Order>().empty());
    EXPECT_FALSE(nodes[0].record<Order>());
    // The owner is mapped only when a name was given for its index.
    if (!c.names.empty()) {
      ASSERT_TRUE(nodes[1].record<Owner>());
      EXPECT_EQ(nodes[1].record<Owner>()->id, 57);
    }
  }
  // Without any "data" every entry is empty.
  std::vector<MappedNode> nodes;
  // A success envelope with no "data" key at all.
  ResponseModel::initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
      {{"success", 1}}, {RecordClass::of<WalkerType>()}, {"walker_types"},
      [&](const std::vector<MappedNode>& n) { nodes = n; }, nullptr);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_TRUE(nodes[0].isNone());
}

// The single-node entry point reads its node at the top level, not under "data". It passes
// pagination only when "pagination" is a dictionary, converting its fields as in the model test.
TEST(ResponseModelSingleNode, ReadsTheTopLevelNodeAndPassesThePagination) {
  struct Case {
    const char* name;
    Value reply;
    bool hasOrder;
    bool hasPagination;
  } cases[] = {
      {"node at the top level",
       {{"success", 1},
        {"order", {{"id", 5}}},
        {"pagination", {{"page", 2}, {"rows", 10}, {"total", 35}, {"totalPage", 4}}}},
       true,
       true},
      {"node only under data", {{"success", 1}, {"data", {{"order", {{"id", 5}}}}}}, false, false},
      {"pagination that is no dictionary",
       {{"success", 1}, {"order", {{"id", 5}}}, {"pagination", 3}},
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MappedNode node;
    std::shared_ptr<Pagination> pagination;
    bool ok = ResponseModel::
        initWithSingleClassAttributesAndObjClsAndNodeNameAndRequestSuccessBlockAndRequestErrorBlock(
            c.reply, RecordClass::of<Order>(), "order",
            [&](const MappedNode& n, const std::shared_ptr<Pagination>& p) {
              node = n;
              pagination = p;
            },
            nullptr);
    // The call succeeds in every case, even when the node is only under "data" and so is not
    // found.
    EXPECT_TRUE(ok);
    EXPECT_EQ(static_cast<bool>(node.record<Order>()), c.hasOrder);
    if (c.hasOrder) {
      EXPECT_EQ(node.record<Order>()->id, 5);
    }
    ASSERT_EQ(static_cast<bool>(pagination), c.hasPagination);
    if (c.hasPagination) {
      EXPECT_EQ(pagination->page, 2);
      EXPECT_EQ(pagination->rows, 10);
      EXPECT_EQ(pagination->total, 35);
      EXPECT_EQ(pagination->totalPage, 4);
    }
  }
}

// The hook is static, and each test sets it to a lambda that captures locals by reference, so it
// must be cleared before those locals go away.
class LoginExpiredAlertTest : public ::testing::Test {
 protected:
  void TearDown() override { ResponseModel::onLoginExpired = nullptr; }
};

// Only "4003" and "4004" count as login expired. For each one the function returns true and calls
// the hook once; other codes, kNoData and no text leave the hook alone.
TEST_F(LoginExpiredAlertTest, OnlyTheLoginExpiredCodesAskForTheAlert) {
  int shown = 0;
  ResponseModel::onLoginExpired = [&](const std::shared_ptr<ui::ViewController>&) { ++shown; };
  struct Case {
    ErrorText error;
    bool expired;
  } cases[] = {{"4003", true}, {"4004", true}, {"4005", false}, {kNoData, false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    // value_or gives the trace a label when the error holds no text.
    SCOPED_TRACE(c.error.value_or("(no text)"));
    int before = shown;
    // A null view controller is passed; the hook is still expected to run.
    EXPECT_EQ(ResponseModel::showLoginExpiredAlert(c.error, nullptr), c.expired);
    EXPECT_EQ(shown - before, c.expired ? 1 : 0);
  }
}

// With no hook set, the code is still recognised and the function still returns true.
TEST_F(LoginExpiredAlertTest, WithoutAHookTheCodeIsStillRecognised) {
  EXPECT_TRUE(ResponseModel::showLoginExpiredAlert(std::string("4003"), nullptr));
}

}  // namespace
}  // namespace tlvo
