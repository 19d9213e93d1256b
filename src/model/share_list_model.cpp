/*
 * Maps a promotion dictionary onto ShareListModel; status and promotionsIdentifier are doubles
 * that keep 0 when their keys are missing or null, and the rest keep the text as sent.
 */
#include "model/share_list_model.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
constexpr Field<ShareListModel> kFields[] = {
    TLVO_FIELD(ShareListModel, real, status),
    TLVO_FIELD(ShareListModel, text, img),
    TLVO_FIELD(ShareListModel, real, promotionsIdentifier),
    TLVO_FIELD(ShareListModel, text, deleted_at),
    TLVO_FIELD(ShareListModel, text, title),
    TLVO_FIELD(ShareListModel, text, share_title),
    TLVO_FIELD(ShareListModel, text, created_at),
    TLVO_FIELD(ShareListModel, text, share_img),
    TLVO_FIELD(ShareListModel, text, updated_at),
    TLVO_FIELD(ShareListModel, text, share_url),
    TLVO_FIELD(ShareListModel, text, url),
};
}  // namespace

FieldTable<ShareListModel> ShareListModel::fields() {
  return kFields;
}

// Each call makes a new record; a dictionary of unrelated keys leaves every field at its default.
std::shared_ptr<ShareListModel> ShareListModel::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<ShareListModel>(dict);
}

}  // namespace tlvo
