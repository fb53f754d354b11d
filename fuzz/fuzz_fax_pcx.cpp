// PCX pictures from outside: rows read within the file, and a document that draws one
// holds the rows it reserved.
#include "fax/picture_documents.h"
#include "fuzz/fax_document_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzPictureDocument<fax::TPcxRows>(data, size, "fax_pcx", "pcx");
}
