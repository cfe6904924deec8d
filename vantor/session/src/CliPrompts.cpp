/*
 * Answers the two connect questions from the options. The identity question is recognised by its
 * caption and Yes/No buttons, the password dialog by its caption and masked entry. Any other call
 * goes to the inner interaction unchanged. Each refusal is written to the stream and flagged for
 * the caller.
 */
#include "CliPrompts.h"

#include <ostream>

#include "vantor/session/EcuSession.h"
#include "vantor/session/SoftwareIdMatcher.h"

namespace vantor::session {

common::EAnswer CCliPrompts::Message(const std::string& text, const std::string& caption,
                                     common::EButtons buttons, common::EIcon icon) {
    // Matching on caption and buttons means any other Yes/No question still reaches the inner
    // interaction.
    if (caption != kIdentityMismatchCaption || buttons != common::EButtons::YesNo)
        return inner_.Message(text, caption, buttons, icon);
    err_ << caption << ": " << text << '\n';
    if (acceptIdMismatch_) {
        err_ << "going on (--accept-id-mismatch)\n";
        return common::EAnswer::Yes;
    }
    err_ << "connection refused: the ECU identity differs (--accept-id-mismatch goes on)\n";
    identityRefused = true;
    return common::EAnswer::No;
}

std::optional<std::string> CCliPrompts::AskText(const std::string& caption, const std::string& prompt,
                                                const std::string& initial, bool masked) {
    if (caption != kPasswordCaption || !masked) return inner_.AskText(caption, prompt, initial, masked);
    // Without --password the answer is empty, as from a cancelled dialog, and passwordMissing lets
    // the caller skip its generic message.
    if (!password_) {
        err_ << "connection refused: the ECU asks for a password (--password TEXT)\n";
        passwordMissing = true;
    }
    // The given password is returned as it is and never written to err.
    return password_;
}

}  // namespace vantor::session
