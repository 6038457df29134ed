#include "runtime/DocumentComponents.h"

#include <array>
#include <utility>

namespace
{
// Made on first use: components install their steps from static initialisers in any order.
struct Steps
{
    std::array<DocumentBuildFunction, size_t(DocumentBuildStep::Count)> build;
    std::array<DocumentTeardownFunction, size_t(DocumentTeardownStep::Count)> teardown;
    WindowObjectFactory windowObjectFactory = nullptr;
};

Steps& GetSteps()
{
    static Steps steps;
    return steps;
}
} // namespace

void SetDocumentBuildStep(DocumentBuildStep step, DocumentBuildFunction function)
{
    GetSteps().build.at(size_t(step)) = std::move(function);
}

void SetDocumentTeardownStep(DocumentTeardownStep step, DocumentTeardownFunction function)
{
    GetSteps().teardown.at(size_t(step)) = std::move(function);
}

const DocumentBuildFunction& GetDocumentBuildStep(DocumentBuildStep step)
{
    return GetSteps().build.at(size_t(step));
}

const DocumentTeardownFunction& GetDocumentTeardownStep(DocumentTeardownStep step)
{
    return GetSteps().teardown.at(size_t(step));
}

void SetWindowObjectFactory(WindowObjectFactory factory)
{
    GetSteps().windowObjectFactory = factory;
}

WindowObjectFactory GetWindowObjectFactory()
{
    return GetSteps().windowObjectFactory;
}
