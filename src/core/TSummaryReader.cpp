/*
 * Reads messages 1..count into the summary's lists, either one command at a time or, where the
 * client can pipeline, in blocks of Block messages. The pipelined path first tries one id listing,
 * otherwise reads each block's ids in a batch; it then looks the ids up in the cache and asks the
 * server only for summaries of messages the cache lacks. Lines are filled strictly in message
 * order through m_placed: before each requested summary, every earlier message gets its cached or
 * empty lines, so the handlers' appends land on line k. m_ids, m_cacheLines, m_shift and m_placed
 * belong to one read and are reset at the start of readPipelined.
 */
#include "core/TSummaryReader.h"

#include "core/TSummaryCache.h"
#include "mail/TMailSummary.h"
#include "net/TNMPOP3.h"
#include "platform/Log.h"

TSummaryReader::TSummaryReader(TNMPOP3 *client, TMailSummary &summary, const TSummaryCache *cache,
                               std::function<bool()> stopped)
    : m_pop(client), m_summary(summary), m_cache(cache), m_stopped(std::move(stopped))
{
}

QCoro::Task<> TSummaryReader::read(qint32 count)
{
    if (count <= 0 || !m_pop || m_stopped())
        co_return;
    if (m_pop->canPipeline())
        co_await readPipelined(count);
    else
        co_await readOneByOne(count);
}

QCoro::Task<> TSummaryReader::readOneByOne(qint32 count)
{
    for (qint32 k = 1; k <= count && m_pop && !m_stopped(); ++k) {
        try {
            // Subject and Sender get k lines (the title plus k-1 messages), so the handlers'
            // appends for message k land on line k even after earlier messages failed.
            TMailSummary::padTo(m_summary.Subject, k);
            TMailSummary::padTo(m_summary.Sender, k);
            co_await m_pop->GetSummary(k);
            if (!m_pop || m_stopped())
                break;
            TMailSummary::padTo(m_summary.UniqueID, k);
            const QByteArray id = co_await m_pop->UniqueID(k);
            if (!m_pop || m_stopped())
                break;
            m_summary.insertPackedId(k, id);
        } catch (...) {
            qCDebug(lcCheck) << "summary of message" << k << "not read:" << Log::currentError();
            // A message the server refused is skipped; a connection that is gone ends the
            // reading, however many messages the server claimed.
            if (!m_pop || !m_pop->Connected())
                break;
        }
    }
}

QCoro::Task<bool> TSummaryReader::readIdListing(qint32 count)
{
    if (!m_pop->hasCapability("UIDL"))
        co_return false;
    try {
        QByteArrayList ids = co_await m_pop->uniqueIdList();
        if (ids.size() == qsizetype(count) + 1)
            m_ids = std::move(ids);
    } catch (...) {
        qCDebug(lcCheck) << "id listing not read:" << Log::currentError();
        // The connection is gone; every read that follows fails at once.
    }
    // True whenever the server lists UIDL, even when the listing failed; the caller tells a usable
    // listing by m_ids not being empty.
    co_return true;
}

QCoro::Task<> TSummaryReader::readIds(qint32 first, qint32 last)
{
    QList<TBatchItem> items;
    for (qint32 k = first; k <= last; ++k)
        items.append({k, false, false, true});
    // Grown so that m_ids[k] exists for every message of the block before the callback writes it.
    if (m_ids.size() <= last)
        m_ids.resize(qsizetype(last) + 1);
    try {
        co_await m_pop->readBatch(items, {}, [this, &items](qsizetype i, const TBatchResult &r) {
            if (r.IdRead)
                m_ids[items.at(i).Number] = r.Id;
        });
    } catch (...) {
        qCDebug(lcCheck) << "ids" << first << "to" << last << "not read:" << Log::currentError();
    }
}

void TSummaryReader::lookUp(qint32 first, qint32 last)
{
    if (m_cacheLines.size() <= last)
        m_cacheLines.resize(qsizetype(last) + 1);
    // A first check knows nothing yet: its lines stay 0 without a lookup each.
    if (!m_cache || m_cache->isEmpty())
        return;
    for (qint32 k = first; k <= last; ++k) {
        const qsizetype line = m_cache->lineOf(idOf(k), k + m_shift);
        m_cacheLines[k] = qint32(line);
        if (line > 0)
            m_shift = line - k;
    }
}

QCoro::Task<> TSummaryReader::readSummaries(qint32 first, qint32 last, bool withSizes)
{
    lookUp(first, last);
    QList<TBatchItem> items;
    items.reserve(last - first + 1);
    // Only messages the cache does not know are asked for; known ones get their lines from the
    // cache through placeUpTo.
    for (qint32 k = first; k <= last; ++k)
        if (m_cacheLines.at(k) == 0)
            items.append({k, true, withSizes, false});
    try {
        co_await m_pop->readBatch(
            items,
            [this, &items](qsizetype i) {
                if (m_stopped())
                    return;
                const qint32 k = items.at(i).Number;
                // Before message k's reply arrives, every earlier message gets its cached or empty
                // lines, so the appends for k line up.
                placeUpTo(k - 1);
                TMailSummary::padTo(m_summary.Subject, k);
                TMailSummary::padTo(m_summary.Sender, k);
            },
            [this, &items](qsizetype i, const TBatchResult &r) {
                if (m_stopped())
                    return;
                const qint32 k = items.at(i).Number;
                // As one by one: a message whose summary failed gets no id, so nothing
                // that depends on its header can pick it.
                if (r.SummaryRead && !idOf(k).isEmpty())
                    m_summary.insertPackedId(k, idOf(k));
                // Marked placed even when its summary failed, so placeUpTo never gives it lines a
                // second time.
                m_placed = k;
            });
    } catch (...) {
        qCDebug(lcCheck) << "summaries" << first << "to" << last << "not read:" << Log::currentError();
    }
}

QCoro::Task<> TSummaryReader::readPipelined(qint32 count)
{
    m_ids = {};
    m_cacheLines = {};
    m_shift = 0;
    m_placed = 0;
    // Where the server lists "UIDL", sizes come from the size listing already read.
    const bool listing = co_await readIdListing(count);
    const bool idsListed = !m_ids.isEmpty();
    // A 64-bit counter keeps from += Block from overflowing near the 32-bit maximum; count 25000
    // gives blocks 1..10000, 10001..20000 and 20001..25000.
    for (qint64 from = 1; from <= count; from += Block) {
        if (!m_pop || m_stopped() || !m_pop->Connected())
            co_return;
        const qint32 first = qint32(from);
        const qint32 last = qint32(qMin<qint64>(count, from + Block - 1));
        if (!idsListed)
            co_await readIds(first, last);
        if (!m_pop || m_stopped() || !m_pop->Connected())
            co_return;
        // Sizes are asked for in the batch only when the server does not list UIDL.
        co_await readSummaries(first, last, !listing);
        if (m_stopped())
            co_return;
        // Cached messages after the last one asked for in the block get their lines here.
        placeUpTo(last);
    }
}

void TSummaryReader::placeUpTo(qint32 k)
{
    while (m_placed < k)
        placeWithoutSummary(++m_placed);
}

void TSummaryReader::placeWithoutSummary(qint32 k)
{
    TMailSummary::padTo(m_summary.Subject, k);
    TMailSummary::padTo(m_summary.Sender, k);
    // A message beyond what lookUp has covered counts as unknown and keeps empty lines.
    const qint32 line = k < m_cacheLines.size() ? m_cacheLines.at(k) : 0;
    if (line == 0)
        return;
    // The cache's id rather than the one just listed: equal, and it shares one allocation
    // with the subject and sender, so the line needs no packing.
    const TSummaryCache::Entry known = m_cache->entryAt(line);
    m_summary.Subject.append(known.Subject);
    m_summary.Sender.append(known.Sender);
    // Padded only here, so a message the cache does not know gets no id line from this path.
    TMailSummary::padTo(m_summary.UniqueID, k);
    m_summary.UniqueID.insert(k, known.UniqueID);
}
