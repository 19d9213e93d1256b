#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// A promotion: the "promotions" list of the promotion-list reply.
struct ShareListModel : BaseDomain {
  double status = 0;                // real
  foundation::Value img;            // text: URL of the list image
  double promotionsIdentifier = 0;  // real: no reply key fills it
  foundation::Value deleted_at;     // text
  foundation::Value title;          // text
  foundation::Value share_title;    // text
  foundation::Value created_at;     // text
  foundation::Value share_img;      // text
  foundation::Value updated_at;     // text
  foundation::Value share_url;      // text
  foundation::Value url;            // text: the web page

  static std::shared_ptr<ShareListModel> initWithAttribute(const foundation::Value& dict);
  static FieldTable<ShareListModel> fields();
};

}  // namespace tlvo
