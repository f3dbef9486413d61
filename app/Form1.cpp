#include "app/Form1.h"

#include "conversion/ConversionRun.h"
#include "conversion/LineDecoder.h"
#include "conversion/OutputName.h"

namespace vorel {

namespace {

// The form's stored description.
FormDescription form1Description() {
    FormDescription form;
    form.className = "TForm1";
    form.caption = "Vorel-converter";
    form.clientWidth = 192;
    form.clientHeight = 69;
    form.fontName = "Courier New";
    form.fontHeight = 13;
    form.centredOnDesktop = true;
    form.scaled = false;
    return form;
}

} // namespace

TForm1::TForm1() : TForm(form1Description()) {
    OpenDialog1.Title = "Open file";
    OpenDialog1.Filter = "Original file|*.txt|All|*.*";
    OpenDialog1.DefaultExt = "txt";

    SaveDialog1.Filter = "Memory dumps|*.bin|All|*.*";
    SaveDialog1.DefaultExt = "bin";

    OnCreate = [this] { FormCreate(); };
}

void TForm1::FormCreate() {
    runConversion(*this, *files_);
}

int TForm1::hxdtoint(const char* pair) { return vorel::hxdtoint(pair); }

std::optional<std::string> TForm1::askInputPath() {
    if (!OpenDialog1.Execute())
        return std::nullopt;
    return OpenDialog1.FileName;
}

std::optional<std::string> TForm1::askOutputPath(const std::string& proposedName,
                                                 const std::string& inputPath) {
    SaveDialog1.FileName = proposedName;
    SaveDialog1.InitialDir = folderOf(inputPath, files_->folderSeparators());
    if (!SaveDialog1.Execute())
        return std::nullopt;
    return SaveDialog1.FileName;
}

} // namespace vorel
