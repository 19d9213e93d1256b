#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/table_view.h"

namespace foundation {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

namespace tlvo {

struct Order;

class TLOrderManagerSendingCellDelegate {
 public:
  virtual ~TLOrderManagerSendingCellDelegate() = default;
  virtual void sendingCancelOrder(const std::shared_ptr<Order>& order) = 0;
};
class TLOrderManagerRunningCellDelegate {
 public:
  virtual ~TLOrderManagerRunningCellDelegate() = default;
  virtual void orderRunningClickButton(const std::shared_ptr<Order>& order) = 0;
};
class TLOrderManagerTaxiRunningCellDelegate {
 public:
  virtual ~TLOrderManagerTaxiRunningCellDelegate() = default;
  virtual void orderTaxiRunningClickButton(const std::shared_ptr<Order>& order) = 0;
};

// The car types' names as walkerTypesTable gives them, each type read once. The screen keeps one
// for the rows of a reply, so a list of thousands of rides reads the table once per car type
// rather than once per row.
class CarTypeNames {
 public:
  // The type's name; empty when the type is not in the table.
  const std::string& nameOf(long long typeId);
  // How many times the table was read (for tests).
  int reads() const { return reads_; }

 private:
  std::map<long long, std::string> names_;
  int reads_ = 0;
};

// The rows of the order manager stand apart as cards: each takes its row less 6 pt on the left,
// right and top.
class OrderManagerCardCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
  ui::Rect frameInRow(const ui::Rect& slot) const override;
  // A cell of the table with the identifier, else a new one from the nib.
  static std::shared_ptr<ui::TableViewCell> cellWithTableview(ui::TableView& table,
                                                              const std::string& identifier,
                                                              const std::string& nibName);
  std::shared_ptr<Order> order;
  // Where setOrder finds the car type's name; without it the cell reads the table itself.
  std::shared_ptr<CarTypeNames> carTypeNames;
};

// A row of the sending tab: the addresses, the car type and the time waited; cancels its order by
// itself after half an hour.
class TLOrderManagerSendingCell : public OrderManagerCardCell {
 public:
  static constexpr const char* kIdentifier = "OrderManagerSendingCell";
  static constexpr const char* kNibName = "TLOrderManagerSendingCell";
  static constexpr double kRowHeight = 94;
  TLOrderManagerSendingCell();
  ~TLOrderManagerSendingCell() override;
  static std::shared_ptr<TLOrderManagerSendingCell> cellWithTableview(ui::TableView& table);
  static double rowHeight() { return kRowHeight; }

  void setOrder(std::shared_ptr<Order> order);
  void countdown();
  void after30MinCancelBroadCasting();
  // Stops the count first.
  void removeFromSuperview();
  void btnCancelOnClick();

  std::weak_ptr<TLOrderManagerSendingCellDelegate> delegate;
  std::shared_ptr<foundation::Timer> countdownTime;
  std::shared_ptr<ui::Button> btnCancel;
  std::shared_ptr<ui::Label> lblStartAddress, lblEndAddress, lblWaitTime, lblWaitName, carTypeLabel;
  std::shared_ptr<ui::ImageView> carTypeBackgroundImage;

 private:
  void stopCountdown();
};

// What the two running rows share: the addresses, the driver, the state and the action button.
class OrderManagerRunningRow : public OrderManagerCardCell {
 public:
  static constexpr double kRowHeight = 150;
  static double rowHeight() { return kRowHeight; }
  OrderManagerRunningRow(const std::string& identifier, bool taxi);
  void setOrder(std::shared_ptr<Order> order);
  void btnCallOnClick();

  std::shared_ptr<ui::Button> btnCancel;  // the action button, whatever it says
  std::shared_ptr<ui::Button> btnCall;

 protected:
  virtual void btnOrderOnClick() = 0;
  bool taxi_;
  std::shared_ptr<ui::Label> statusLabel_, nameLabel_, startLabel_, endLabel_;
  std::shared_ptr<ui::ImageView> photo_;
};

class TLOrderManagerRunningCell : public OrderManagerRunningRow {
 public:
  static constexpr const char* kIdentifier = "TLOrderManagerRunningCell";
  static constexpr const char* kNibName = "TLOrderManagerRunningCell";
  TLOrderManagerRunningCell();
  static std::shared_ptr<TLOrderManagerRunningCell> cellWithTableview(ui::TableView& table);
  void setOrder(std::shared_ptr<Order> order);

  std::weak_ptr<TLOrderManagerRunningCellDelegate> delegate;
  std::shared_ptr<ui::Button> btnAction;
  std::shared_ptr<ui::ImageView> imgPhoto, carTypeBackgroundImage;
  std::shared_ptr<ui::Label> lblStartAddress, lblEndAddress, lblOrderStatus, lblDriverName, carTypeLabel;

 protected:
  void btnOrderOnClick() override;
};

class TLOrderManagerTaxiRunningCell : public OrderManagerRunningRow {
 public:
  static constexpr const char* kIdentifier = "TlTaxiRuningCell";
  static constexpr const char* kNibName = "TLOrderManagerTaxiRunningCell";
  TLOrderManagerTaxiRunningCell();
  static std::shared_ptr<TLOrderManagerTaxiRunningCell> cellWithTableview(ui::TableView& table);

  std::weak_ptr<TLOrderManagerTaxiRunningCellDelegate> delegate;
  std::shared_ptr<ui::ImageView> potraitImage;
  std::shared_ptr<ui::Label> startAddressLabel, endAddressLabel, orderStatusLabel, driverNameLabel;

 protected:
  void btnOrderOnClick() override;
};

// A row of the completed tab: the driver and whether the order ended or was cancelled.
class TLOrderManagerCompletedCell : public OrderManagerCardCell {
 public:
  static constexpr const char* kIdentifier = "TLOrderManagerCompletedCell";
  static constexpr const char* kNibName = "TLOrderManagerCompletedCell";
  static constexpr double kRowHeight = 147;
  TLOrderManagerCompletedCell();
  static std::shared_ptr<TLOrderManagerCompletedCell> cellWithTableview(ui::TableView& table);
  static double rowHeight() { return kRowHeight; }
  void setOrder(std::shared_ptr<Order> order);

  std::shared_ptr<ui::Label> lblStartAddress, lblEndAddress, lblStatus, lblDriverName, lblWalkerPhone,
      carTypeLabel;
  std::shared_ptr<ui::ImageView> imgPhoto, carTypeBackgroundImage;
};

// Registers the four nibs.
void registerOrderManagerCellNibs();

}  // namespace tlvo
