/*
 * Copies message strings into the summary's shared arena chunks and, when those chunks mostly hold
 * strings that no line still uses, repacks every line into fresh chunks.
 */
#include "mail/TMailSummary.h"

#include <QHash>

void TMailSummary::packLine(qsizetype k)
{
    if (k < 1 || k >= Subject.size() || k >= Sender.size() || k >= UniqueID.size())
        return;
    std::array<QByteArray, 3> packed =
        m_strings.pack<3>({QByteArrayView(Subject.at(k)), QByteArrayView(Sender.at(k)), QByteArrayView(UniqueID.at(k))});
    Subject[k] = std::move(packed[0]);
    Sender[k] = std::move(packed[1]);
    UniqueID[k] = std::move(packed[2]);
}

void TMailSummary::appendPacked(QByteArrayView subject, QByteArrayView sender)
{
    std::array<QByteArray, 2> packed = m_strings.pack<2>({subject, sender});
    Subject.append(std::move(packed[0]));
    Sender.append(std::move(packed[1]));
}

void TMailSummary::insertPackedId(qsizetype k, QByteArrayView id)
{
    if (k < 1)
        return;
    padTo(UniqueID, k);
    UniqueID.insert(k, std::move(m_strings.pack<1>({id})[0]));
}

void TMailSummary::compact()
{
    // Each chunk by where its storage begins, with its capacity.
    QHash<const char *, qsizetype> chunks;
    const char *last = nullptr; // neighbouring lines mostly share a chunk: one lookup for them
    qsizetype live = 0;
    for (const QByteArrayList *list : {&Subject, &Sender, &UniqueID})
        for (qsizetype k = 1; k < list->size(); ++k) {
            const QByteArray &value = list->at(k);
            const char *chunk = TStringArena::chunkStart(value);
            if (!chunk)
                continue;
            // Each string counts one extra byte for its NUL.
            live += value.size() + 1;
            if (chunk != last)
                chunks.insert(chunk, value.capacity()); // the whole storage, not what follows the slice
            last = chunk;
        }
    qsizetype held = 0;
    for (const qsizetype capacity : std::as_const(chunks))
        held += capacity;
    // Repacking is skipped while the held capacity is at most twice the live bytes plus two
    // chunks: with 10,000 live bytes, the chunks must hold more than 20,000 bytes plus two chunks'
    // worth before anything is repacked.
    if (held <= 2 * live + 2 * TStringArena::ChunkBytes)
        return;
    // Released first so that packLine copies into new chunks rather than appending to the old
    // ones.
    m_strings.release();
    const qsizetype lines = std::min({Subject.size(), Sender.size(), UniqueID.size()});
    for (qsizetype k = 1; k < lines; ++k)
        packLine(k);
}
