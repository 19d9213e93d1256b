// The shell's controls over the embedded sandbox: how its drivers answer new orders, what one
// driver does with one order, a given notification about an order, and a reply it loses. Each goes through
// the sandbox's admin controls, so its drivers act as they do over HTTP and their pushes reach the app over
// the push channel.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/shell.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/value.h"
#include "sandbox/server.h"
#include "store/user_defaults_keys.h"

namespace cli {

namespace {

using Args = std::vector<std::string>;
using foundation::Value;

bool isNumber(const std::string& s) {
  if (s.empty()) return false;
  try {
    size_t used = 0;
    std::stod(s, &used);
    return used == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

// Runs one admin control; a refusal is an error of the command.
Value admin(sandbox::Server& server, const std::string& name, const sandbox::AppServer::Params& params) {
  Value reply = server.admin().handle("/admin/" + name, params);
  if (reply.value("success", 0) != 1)
    throw std::runtime_error(name + ": " + foundation::textOf(foundation::valueAt(reply, "message")));
  return reply;
}

std::string orderState(const Value& reply) {
  const Value& order = reply["data"]["order"];
  return "order " + foundation::textOf(order["id"]) + ": state " + foundation::textOf(order["status"]);
}

std::string drivers(sandbox::Server& server, const Args& args) {
  const char* usage = "usage: drivers accept SECONDS | drivers refuse SECONDS | drivers none";
  bool timed = args.size() == 2 && (args[0] == "accept" || args[0] == "refuse") && isNumber(args[1]);
  if (!timed && !(args.size() == 1 && args[0] == "none")) throw std::runtime_error(usage);
  sandbox::AppServer::Params params = {{"answer", args[0]}};
  if (timed) params["delay"] = args[1];
  admin(server, "drivers", params);
  return "";
}

std::string driver(sandbox::Server& server, const Args& args) {
  const char* usage =
      "usage: driver accept|refuse|start|arrive|load|finish|pay|cancel ORDER [TEXT] | driver move ORDER LAT "
      "LNG";
  if (args.size() < 2) throw std::runtime_error(usage);
  const std::string& act = args[0];
  sandbox::AppServer::Params params = {{"order_id", args[1]}};
  if (act == "move") {
    if (args.size() != 4) throw std::runtime_error(usage);
    params["latitude"] = args[2];
    params["longitude"] = args[3];
  } else if (act == "cancel") {
    if (args.size() > 3) throw std::runtime_error(usage);
    params["remark"] = args.size() == 3 ? args[2] : "";
  } else if (act == "accept" || act == "refuse" || act == "start" || act == "arrive" || act == "load" ||
             act == "finish" || act == "pay") {
    if (args.size() != 2) throw std::runtime_error(usage);
  } else {
    throw std::runtime_error(usage);
  }
  return orderState(admin(server, act, params));
}

// What the order states mean, by their numbers on the wire.
std::string stateName(int status) {
  static const std::map<int, std::string> kNames = {
      {-3, "cancelled"},      {-2, "cancelled by the driver"},
      {-1, "not taken"},      {1, "sending"},
      {2, "taken"},           {3, "driver on the way"},
      {4, "driver arrived"},  {5, "under way"},
      {6, "arrived"},         {7, "awaiting payment"},
      {8, "awaiting rating"}, {9, "awaiting the driver's rating"},
      {10, "completed"}};
  auto it = kNames.find(status);
  return it == kNames.end() ? "" : " " + it->second;
}

// The signed-in customer's orders as the embedded sandbox's store holds them, newest first: one
// line each with the id, the kind, the state and the payment.
std::string orders(sandbox::Server& server, const Args& args) {
  if (!args.empty()) throw std::runtime_error("usage: orders");
  const long long owner = foundation::Preferences::standard().integerForKey(tlvo::UserDefaultsKeys::kUserId);
  if (owner == 0) throw std::runtime_error("orders: nobody is signed in");
  std::string text;
  for (const Value& order : server.store().ordersOfOwner(owner)) {
    const int status = order.value("status", 0);
    text += (text.empty() ? "" : "\n") + std::string("order ") + foundation::textOf(order["id"]) +
            (order.value("order_type", 1) == 2 ? " taxi" : " cargo") + ", state " + std::to_string(status) +
            stateName(status) + ", " + (order.value("payment_mode", 1) == 2 ? "before" : "after") +
            " the trip, " + (order.value("payment_status", 0) == 1 ? "paid" : "unpaid");
  }
  return text.empty() ? "no orders" : text;
}

std::string push(sandbox::Server& server, const Args& args) {
  if (args.size() < 2 || args.size() > 3) throw std::runtime_error("usage: push ORDER CODE [REMARK]");
  sandbox::AppServer::Params params = {{"order_id", args[0]}, {"msgCode", args[1]}};
  if (args.size() == 3) params["remark"] = args[2];
  admin(server, "push", params);
  return "";
}

std::string loseReply(sandbox::Server& server, const Args& args) {
  if (args.size() != 1) throw std::runtime_error("usage: lose-reply PATH");
  admin(server, "lose-reply", {{"path", args[0]}});
  return "";
}

}  // namespace

void addSandboxCommands(Shell& shell, sandbox::Server& server) {
  shell.addCommand("drivers", "drivers accept SECONDS | drivers refuse SECONDS | drivers none",
                   [&server](const Args& args) { return drivers(server, args); });
  shell.addCommand(
      "driver",
      "driver accept|refuse|start|arrive|load|finish|pay|cancel ORDER [TEXT] | driver move ORDER LAT LNG",
      [&server](const Args& args) { return driver(server, args); });
  shell.addCommand("orders", "orders", [&server](const Args& args) { return orders(server, args); });
  shell.addCommand("push", "push ORDER CODE [REMARK]",
                   [&server](const Args& args) { return push(server, args); });
  shell.addCommand("lose-reply", "lose-reply PATH",
                   [&server](const Args& args) { return loseReply(server, args); });
}

}  // namespace cli
