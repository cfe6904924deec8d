/*
 * Temporary folder for the kestomir tests, made by the shared base class with the name argument
 * "kestomirtest".
 */
#pragma once
#include "TemporaryFolder.h"

namespace kestomir::testing {

class CTempFolder : public testsupport::CTemporaryFolder {
  public:
    CTempFolder() : CTemporaryFolder("kestomirtest") {}
};

}  // namespace kestomir::testing
