#include "platform/TStringArena.h"

namespace {

// The first byte a byte array may hold: its data pointer, which for one of size 0 is where
// its capacity begins.
char *storageOf(const QByteArray &array)
{
    // Writing into capacity past the end is safe while this arena is the only writer: the
    // slices handed out cover only bytes written before them and never read past their NUL.
    return const_cast<char *>(array.constData());
}

} // namespace

char *TStringArena::reserved(QByteArray &array, qsizetype bytes)
{
    array = QByteArray();
    array.reserve(bytes);
    return storageOf(array);
}

void TStringArena::newChunk()
{
    reserved(m_chunk, ChunkBytes);
    m_used = 0;
}
