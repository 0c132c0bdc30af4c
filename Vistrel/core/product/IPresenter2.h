// The page presenter as the product reaches it: the user interface layer
// builds its presenters on this and adds the page operations.
#pragma once

#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/threads/IWorkToken.h"
#include "Vistrel/core/jobs/Object.h"

#include <memory>

namespace Lumira {

class IPresenter2 : public Object {
public:
    // Posts the job to the presenter's own window thread; true when handed on.
    virtual bool RunOnWindowThread(const Delegate& job, std::shared_ptr<IWorkToken>* token) = 0;
};

} // namespace Lumira
