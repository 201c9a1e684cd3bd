#pragma once

#include "storage/Messages.h"

namespace vantrel {

/// Shows the program's message boxes as modal Qt message boxes.
class QtMessageSink final : public MessageSink {
public:
    Answer show(const MessageBox& box) override;
};

} // namespace vantrel
