#pragma once

#include "base/Messages.h"

namespace vantrel {

/// Shows the program's message boxes as modal Qt message boxes, and sets its mouse pointer.
class QtMessageSink final : public MessageSink {
public:
    Answer show(const MessageBox& box) override;
    /// Takes back every pointer that a step had set over the whole program.
    void normalPointer() override;
};

} // namespace vantrel
