// The POP3 client's reading of server lines, on bytes: no server needed.
#include "net/Pop3Parse.h"
#include "platform/GeneralError.h"

#include <QTest>

using Pop3Parse::Listed;

// The slots come in pairs in QtTest's data-driven form: each _data slot adds columns and named
// rows, and the slot of the same name runs once per row, fetching the row's values and comparing
// against its other columns by name. headerLines alone runs without a table.
class TstPop3Parse : public QObject
{
    Q_OBJECT
private slots:
    void status_data();
    void status();
    void numbers_data();
    void numbers();
    void ids_data();
    void ids();
    void headerFields_data();
    void headerFields();
    void headerLines();
    void capabilityName_data();
    void capabilityName();
    void greetingTimestamp_data();
    void greetingTimestamp();
};

void TstPop3Parse::status_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<bool>("negative");

    // The three checks differ: accepted only needs +OK, positive also wants text after it, and
    // negative wants -ERR.
    QTest::newRow("+OK with text") << QByteArray("+OK ready\r\n") << true << true << false;
    // A bare "+OK" line is accepted, yet positive stays false, so positive needs something behind
    // the status word.
    QTest::newRow("+OK alone: accepted, not a bare +OK field") << QByteArray("+OK\r\n") << true << false << false;
    QTest::newRow("-ERR") << QByteArray("-ERR no such message\r\n") << false << false << true;
    QTest::newRow("-ERR alone") << QByteArray("-ERR") << false << false << true;
    // An empty reply, as when the connection ended, is neither accepted nor an error, so callers
    // must not read "not negative" as success.
    QTest::newRow("nothing (server gone)") << QByteArray() << false << false << false;
    QTest::newRow("leading blank") << QByteArray(" +OK x\r\n") << false << false << false;
    // These rows tie accepted to the first word: "+OK" inside it counts, while one behind a
    // leading blank or after the first blank does not.
    QTest::newRow("+OK inside the first word") << QByteArray("x+OKy z\r\n") << true << false << false;
    QTest::newRow("+OK later only") << QByteArray("* +OK\r\n") << false << false << false;
    // Status words are matched with case kept: "+ok" is neither.
    QTest::newRow("lower case") << QByteArray("+ok x\r\n") << false << false << false;
}

void TstPop3Parse::status()
{
    QFETCH(QByteArray, reply);
    QTEST(Pop3Parse::accepted(reply), "accepted");
    QTEST(Pop3Parse::positive(reply), "positive");
    QTEST(Pop3Parse::negative(reply), "negative");
}

// Each row parses `text` with one of the number readers; a raising reader gives its message.
void TstPop3Parse::numbers_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint32>("number");
    QTest::addColumn<qint32>("size");
    QTest::addColumn<QString>("error");

    // statCount gives 0 instead of raising on bad input, as the rows with an empty error show.
    QTest::newRow("STAT") << "stat" << QByteArray("+OK 3 1200\r\n") << 3 << 0 << "";
    QTest::newRow("STAT, no number") << "stat" << QByteArray("+OK many 1200\r\n") << 0 << 0 << "";
    // The count must follow exactly one blank; a second blank already makes it 0.
    QTest::newRow("STAT, two blanks") << "stat" << QByteArray("+OK  3 1200\r\n") << 0 << 0 << "";
    // A count past 32 bits gives 0 rather than a wrapped value.
    QTest::newRow("STAT, over 32 bits") << "stat" << QByteArray("+OK 4294967296 1\r\n") << 0 << 0 << "";
    QTest::newRow("size line") << "size" << QByteArray("2 4711") << 2 << 4711 << "";
    QTest::newRow("size line, extra field ignored") << "size" << QByteArray("2 4711 x") << 2 << 4711 << "";
    // sizeLine raises EGeneralError quoting the failing field, from the first bad one onward.
    QTest::newRow("size line, bad size") << "size" << QByteArray("2 47x1") << 0 << 0 << "Not a number: '47x1'";
    QTest::newRow("size line, bad number") << "size" << QByteArray("two 1") << 0 << 0 << "Not a number: 'two'";
    // A missing size and a doubled blank both leave an empty field, hence the quoted ''.
    QTest::newRow("size line, no size") << "size" << QByteArray("2") << 0 << 0 << "Not a number: ''";
    QTest::newRow("size line, two blanks") << "size" << QByteArray("2  4711") << 0 << 0 << "Not a number: ''";
    // The edges of the number reader: nine digits, the largest 32-bit number, one past it, signs.
    QTest::newRow("size line, nine digits") << "size" << QByteArray("999999999 123456789") << 999999999 << 123456789
                                            << "";
    // 2147483647 is the largest qint32; one more must fail rather than wrap.
    QTest::newRow("size line, largest") << "size" << QByteArray("1 2147483647") << 1 << 2147483647 << "";
    QTest::newRow("size line, past 32 bits") << "size" << QByteArray("1 2147483648") << 0 << 0
                                             << "Not a number: '2147483648'";
    // A leading + or - is taken as a sign, so "-5" reads as a negative size.
    QTest::newRow("size line, signs") << "size" << QByteArray("+1 -5") << 1 << -5 << "";
    QTest::newRow("lenient size line") << "sizeOrZero" << QByteArray("2 4711") << 2 << 4711 << "";
    // The lenient reader judges each field alone: a bad size becomes 0 and the good number stays.
    QTest::newRow("lenient, each field alone") << "sizeOrZero" << QByteArray("2 47x1") << 2 << 0 << "";
    QTest::newRow("lenient, bad number") << "sizeOrZero" << QByteArray("x 5") << 0 << 5 << "";
    // Only the size is stored for "LIST n" replies, so number keeps its expected 0.
    QTest::newRow("LIST n reply") << "sizeReply" << QByteArray("+OK 2 4711\r\n") << 0 << 4711 << "";
    QTest::newRow("LIST n reply, trailing blanks") << "sizeReply" << QByteArray("+OK 2 4711  \r\n") << 0 << 4711
                                                   << "";
    QTest::newRow("LIST n reply, no size") << "sizeReply" << QByteArray("+OK 2\r\n") << 0 << 0
                                           << "Not a number: ''";
}

// The reader column picks the function, and any other name falls through to sizeReply. An empty
// error column means nothing may be raised.
void TstPop3Parse::numbers()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, text);
    QFETCH(QString, error);

    Listed got;
    QString raised;
    try {
        if (reader == QLatin1String("stat"))
            got.number = Pop3Parse::statCount(text);
        else if (reader == QLatin1String("size"))
            got = Pop3Parse::sizeLine(text);
        else if (reader == QLatin1String("sizeOrZero"))
            got = Pop3Parse::sizeLineOrZero(text);
        else
            got.size = Pop3Parse::sizeReply(text);
    } catch (const EGeneralError &e) {
        // The message is compared in full, so its wording and quoting are part of what is tested.
        raised = e.message();
    }
    QCOMPARE(raised, error);
    QTEST(got.number, "number");
    QTEST(got.size, "size");
}

// The id of a listing line and of a "UIDL n" reply keep the line end: both are compared
// with each other and with stored ids, so they must read alike.
void TstPop3Parse::ids_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint32>("number");
    QTest::addColumn<QByteArray>("id");

    QTest::newRow("listing line") << QByteArray("1 whqtswO00WBw418f9t5JxYwZ\r\n") << 1
                                  << QByteArray("whqtswO00WBw418f9t5JxYwZ\r\n");
    QTest::newRow("bare LF") << QByteArray("12 abc\n") << 12 << QByteArray("abc\n");
    // A third field ends the id at the blank, so that id carries no line end.
    QTest::newRow("third field cut") << QByteArray("2 a b\r\n") << 2 << QByteArray("a");
    // A bad number gives -1, but the id behind it is still read.
    QTest::newRow("no number") << QByteArray("x abc\r\n") << -1 << QByteArray("abc\r\n");
    QTest::newRow("no id") << QByteArray("3\r\n") << -1 << QByteArray();
    // Two blanks leave the id empty while the number is kept.
    QTest::newRow("two blanks: empty id") << QByteArray("4  abc\r\n") << 4 << QByteArray();
}

void TstPop3Parse::ids()
{
    QFETCH(QByteArray, line);
    QFETCH(qint32, number);
    QFETCH(QByteArray, id);

    const Pop3Parse::ListedId listed = Pop3Parse::idLine(line);
    QCOMPARE(listed.number, number);
    QCOMPARE(listed.id, id);
    // The single reply "+OK n id" carries the same id as the listing's "n id".
    const std::optional<QByteArray> single = Pop3Parse::uniqueIdReply("+OK " + line);
    QVERIFY(single);
    QCOMPARE(*single, id);
    QVERIFY(!Pop3Parse::uniqueIdReply("-ERR " + line));
    // The status must be "+OK" followed by a blank: "+OKAY" and "-ERR" yield no id.
    QVERIFY(!Pop3Parse::uniqueIdReply("+OKAY " + line));
}

void TstPop3Parse::headerFields_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("subject");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("messageId");

    // The id is 306 bytes with its line end; the reader keeps only the first 256 bytes, so the
    // line end goes too.
    const QByteArray longId = '<' + QByteArray(300, 'i') + "@h>\r\n";
    // Subject and From keep the blank after the colon and lose the line end, while Message-ID
    // drops the blank and keeps the line end. Encoded words stay undecoded.
    QTest::newRow("the three fields, raw")
        << QByteArrayList{"Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n", "From: Ann <ann@example.org>\n",
                          "Message-ID: <1@example.org>\r\n"}
        << QByteArray(" =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=") << QByteArray(" Ann <ann@example.org>")
        << QByteArray("<1@example.org>\r\n");
    QTest::newRow("Message-ID cut at 256 bytes") << QByteArrayList{"Message-ID: " + longId} << QByteArray()
                                                 << QByteArray() << longId.left(256);
    // Field names are matched with case kept, so these lines set nothing.
    QTest::newRow("names in other case are not read")
        << QByteArrayList{"subject: a\r\n", "FROM: b\r\n", "Message-Id: <c>\r\n"} << QByteArray() << QByteArray()
        << QByteArray();
    // Continuation lines are not joined to the field above, and a name that merely ends in
    // "Subject" does not match.
    QTest::newRow("other and continued lines change nothing")
        << QByteArrayList{"Subject: first\r\n", " continued\r\n", "X-Subject: no\r\n", ".\r\n"}
        << QByteArray(" first") << QByteArray() << QByteArray();
    // Each matching line overwrites the field, so the last one wins.
    QTest::newRow("a later line wins") << QByteArrayList{"From: a\r\n", "From: b\r\n"} << QByteArray()
                                       << QByteArray(" b") << QByteArray();
    QTest::newRow("empty value") << QByteArrayList{"Subject:\r\n"} << QByteArray("") << QByteArray()
                                 << QByteArray();
    // Only LF or CR LF ends a line: a lone CR is part of the value.
    QTest::newRow("no line end, lone CR") << QByteArrayList{"Subject: plain", "From: x\r"} << QByteArray(" plain")
                                          << QByteArray(" x\r") << QByteArray();
}

void TstPop3Parse::headerFields()
{
    QFETCH(QByteArrayList, lines);

    TSummary summary;
    for (const QByteArray &line : std::as_const(lines))
        Pop3Parse::takeHeaderField(summary, line);
    QTEST(summary.Subject, "subject");
    QTEST(summary.From, "from");
    QTEST(summary.MessageId, "messageId");
    // takeHeaderField fills only the three fields and adds nothing to Header.
    QVERIFY(summary.Header.isEmpty());
}

void TstPop3Parse::headerLines()
{
    THeaderLines header;
    // Two runs as a connection hands them over; CR LF and bare LF ends, a lone CR kept.
    header.append("Subject: a\r\n\r\n", 2);
    header.append("X: b\r\r\n.\n", 2);
    QCOMPARE(header.size(), 4);
    QCOMPARE(header.at(0), QByteArrayView("Subject: a"));
    QCOMPARE(header.at(1), QByteArrayView(""));
    // Only the final CR LF is stripped; the CR before it stays in the line.
    QCOMPARE(header.at(2), QByteArrayView("X: b\r"));
    QCOMPARE(header.last(), QByteArrayView("."));
    QCOMPARE(header.toList(), (QByteArrayList{"Subject: a", "", "X: b\r", "."}));
    // After clear, the next append starts from an empty list rather than adding to the old lines.
    header.clear();
    QVERIFY(header.isEmpty());
    header.append("Only\r\n", 1);
    QCOMPARE(header.toList(), QByteArrayList{"Only"});
}

void TstPop3Parse::capabilityName_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("bare") << QByteArray("STLS") << QByteArray("STLS");
    // The name ends at the first blank, and any arguments are dropped.
    QTest::newRow("with arguments") << QByteArray("SASL PLAIN LOGIN") << QByteArray("SASL");
    QTest::newRow("case kept, tab trimmed") << QByteArray("pipelining\t") << QByteArray("pipelining");
    // A leading blank yields an empty name, not "STLS".
    QTest::newRow("leading blank: no name") << QByteArray(" STLS") << QByteArray();
}

void TstPop3Parse::capabilityName()
{
    QFETCH(QByteArray, line);
    QTEST(Pop3Parse::capabilityName(line), "name");
}

void TstPop3Parse::greetingTimestamp_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("stamp");

    QTest::newRow("usual") << QByteArray("+OK POP3 server ready <1896.697170952@dbc.example.org>\r\n")
                           << QByteArray("<1896.697170952@dbc.example.org>");
    // The stamp may sit anywhere on the line, with text after it.
    QTest::newRow("text after it") << QByteArray("+OK <1.2@h> hello\r\n") << QByteArray("<1.2@h>");
    QTest::newRow("none") << QByteArray("+OK Dovecot ready.\r\n") << QByteArray();
    QTest::newRow("unterminated") << QByteArray("+OK <1.2@h\r\n") << QByteArray();
    // Each of these rows gives an empty stamp: the brackets must close, enclose an @, and hold no
    // blank, no further '<' and no empty text.
    QTest::newRow("no @") << QByteArray("+OK <12345>\r\n") << QByteArray();
    QTest::newRow("blank inside") << QByteArray("+OK <a b@h>\r\n") << QByteArray();
    QTest::newRow("nested bracket") << QByteArray("+OK <<a@h>\r\n") << QByteArray();
    QTest::newRow("empty") << QByteArray("+OK <>\r\n") << QByteArray();
}

void TstPop3Parse::greetingTimestamp()
{
    QFETCH(QByteArray, greeting);
    QTEST(Pop3Parse::greetingTimestamp(greeting), "stamp");
}

// The parser tests need an event loop but no GUI, so a core application suffices.
QTEST_GUILESS_MAIN(TstPop3Parse)
#include "tst_pop3parse.moc"
