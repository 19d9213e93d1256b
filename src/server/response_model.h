#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/base_domain.h"
#include "model/common_tools.h"
#include "server/pagination.h"
#include "server/server_error_code.h"

namespace ui {
class ViewController;
}

namespace tlvo {

// The reply envelope {"success", "error_code", "data", "pagination"}. The class-level entry
// points decide success (success == 1), map the asked-for nodes and call one of the caller's
// callbacks, synchronously; each returns true when the reply succeeded. A null reply (a failed
// transport) or one that is not a dictionary counts as failed without an error code.
//
// Failure texts: "暂无数据" when "error_code" is missing or null; otherwise the code as the
// multi-node entry point writes it (a number as its digits, a text unchanged), or as the other
// three format it as a number (rounded to whole digits; no text for a code sent as text).
class ResponseModel : public BaseDomain {
 public:
  foundation::Value data;        // the "data" node as decoded
  long long success = 0;         // "success" as an integer; 0 when missing or null
  foundation::Value error_code;  // "error_code" as sent (normally a number)
  std::shared_ptr<Pagination> pagination;

  using NodesBlock = std::function<void(const std::vector<MappedNode>& nodes)>;
  using NodeBlock =
      std::function<void(const MappedNode& node, const std::shared_ptr<Pagination>& pagination)>;
  using ReplyBlock = std::function<void(const foundation::Value& reply)>;
  using ErrorBlock = std::function<void(const ErrorText& error)>;
  using ErrorDataBlock = std::function<void(const ErrorText& error, const foundation::Value& data)>;

  // Multi-node: on success, one entry per class, the node of the same index under "data"
  // mapped with it. A node that is missing (or has no name) gives an empty entry at its index.
  static bool initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
      const foundation::Value& reply, const std::vector<RecordClass>& classes,
      const std::vector<std::string>& names, const NodesBlock& success, const ErrorBlock& failure);

  // The multi-node entry point in two halves, so that a reply can be mapped away from the main
  // thread and delivered on it: mapNodes decides and maps (no callbacks; safe on any thread),
  // deliverNodes then calls the callbacks exactly as the entry point does.
  struct MappedNodes {
    bool succeeded = false;
    ErrorText error;                // the failure text
    std::vector<MappedNode> nodes;  // on success, one entry per class
  };
  static MappedNodes mapNodes(const foundation::Value& reply, const std::vector<RecordClass>& classes,
                              const std::vector<std::string>& names);
  static bool deliverNodes(const MappedNodes& mapped, const NodesBlock& success, const ErrorBlock& failure);

  // Single node: on success the node read at the top level of the reply (not under "data"),
  // mapped with the class, and the reply's pagination (null when it has none).
  static bool initWithSingleClassAttributesAndObjClsAndNodeNameAndRequestSuccessBlockAndRequestErrorBlock(
      const foundation::Value& reply, RecordClass cls, const std::string& nodeName, const NodeBlock& success,
      const ErrorBlock& failure);

  // Plain: on success the decoded reply itself.
  static bool initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(const foundation::Value& reply,
                                                                           const ReplyBlock& success,
                                                                           const ErrorBlock& failure);

  // Plain, and a failure also gets the reply's "data" when the reply named an error code
  // (null otherwise).
  static bool initWithAttributesWithErrorDataAndRequestSuccessBlockAndRequestErrorBlock(
      const foundation::Value& reply, const ReplyBlock& success, const ErrorDataBlock& failure);

  // The model of a reply dictionary; null for anything else.
  static std::shared_ptr<ResponseModel> initWithAttribute(const foundation::Value& dict);
  bool checkStatus() const { return success == 1; }
  static FieldTable<ResponseModel> fields();

  // The login-expired alert (LoginExpiredAlert, delegate the screen, whose button opens the
  // login screen) is shown by the screen layer, which sets this hook at start-up.
  static std::function<void(const std::shared_ptr<ui::ViewController>& screen)> onLoginExpired;
  // For the failure texts "4003" and "4004": asks the hook to show the alert for screen and
  // returns true. Otherwise false.
  static bool showLoginExpiredAlert(const ErrorText& error,
                                    const std::shared_ptr<ui::ViewController>& screen);
};

}  // namespace tlvo
