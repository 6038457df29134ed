#pragma once

// An OCCT progress indicator that asks the calling thread's solver cancel
// function whether to stop. Only kernel sources include this.

#include "platform/kernel/IwSolverCancel.h"

#include <Message_ProgressIndicator.hxx>

class IwCancelProgress : public Message_ProgressIndicator
{
public:
    Standard_Boolean UserBreak() override { return IwSolverCancelRequested(); }

protected:
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}
};
