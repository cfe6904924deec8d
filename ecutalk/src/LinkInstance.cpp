/*
 * Builds the single link object. Members are constructed in declaration order, so settings, clock,
 * transport and interaction exist before the services that keep references to them.
 */
#include "LinkInstance.h"

namespace ecutalk {

CLinkInstance::CLinkInstance()
    : link_(transport_, clock_, settings_),
      protocol_(link_, clock_, settings_, interaction_),
      flash_(protocol_, link_, clock_, settings_, interaction_),
      logger_(protocol_, link_, clock_),
      downloads_(protocol_, link_, clock_, settings_, interaction_, DefaultLogFolder()) {}

CLinkInstance& TheLink() {
    // A function-local static, made on the first call to TheLink.
    static CLinkInstance instance;
    return instance;
}

void SetUserInteraction(common::IUserInteraction* ui) { TheLink().Interaction().SetOverride(ui); }

}  // namespace ecutalk
