#pragma once

namespace tlvo {

// The user agreement: a title line, then sections numbered 一、二、… (UTF-8).
extern const char* const kUserAgreementText;

}  // namespace tlvo
