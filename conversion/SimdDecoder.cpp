#include "conversion/BlockDecoder.h"

namespace vorel::detail {

BlockDecoder sse41Decoder() {
    return nullptr;
}
BlockDecoder avx2Decoder() {
    return nullptr;
}

} // namespace vorel::detail
