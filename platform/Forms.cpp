#include "platform/Forms.h"

#include "platform/Error.h"

namespace vorel {

void TApplication::ShowException(const std::exception& error) {
    errorShown_ = true;
    showErrorBox(Title, withFullStop(error.what()));
}

} // namespace vorel
