#pragma once

#include "conversion/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Forms.h"

#include <memory>

namespace vorel {

// The main window: never shown; its creation is the whole conversion.
class TForm1 : public TForm, private Dialogs {
public:
    TForm1();

    TOpenDialog OpenDialog1;
    TSaveDialog SaveDialog1;

    // OnCreate: the conversion run.
    void FormCreate();

    // The pair arithmetic, as the form has always offered it.
    static int hxdtoint(const char* pair);

private:
    std::unique_ptr<FileSystem> files_ = makeNativeFileSystem();

    std::optional<std::string> askInputPath() override;
    std::optional<std::string> askOutputPath(const std::string& proposedName,
                                             const std::string& inputPath) override;
};

} // namespace vorel
