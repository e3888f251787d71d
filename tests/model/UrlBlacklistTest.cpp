#include "model/UrlBlacklist.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <span>

namespace {

struct Case
{
    const char *entry;
    const char *url;
    bool excluded;
};

// Each entry as the only one of the list, against its address or text.
void expectEachAlone(std::span<const Case> cases)
{
    for (const Case &c : cases) {
        EXPECT_EQ(
            UrlBlacklist::isExcluded(QString::fromUtf8(c.url), { QString::fromUtf8(c.entry) }), c.excluded)
            << c.entry << " / " << c.url;
    }
}

TEST(UrlBlacklistTest, AnEntryNamingASiteMatchesItsHostAndSubdomainsOnly)
{
    const Case cases[] = {
        { "example.org", "https://example.org/x", true },
        { "example.org", "https://example.org", true },
        { "example.org", "http://www.example.org/", true },
        { "example.org", "https://a.b.example.org/deep/path?q=1", true },
        { "example.org", "https://notexample.org/", false },
        { "example.org", "https://example.org.other.net/", false },
        { "example.org", "https://other.net/?next=https://example.org/", false },
        { "x.com", "https://netflix.com/browse", false },
        { "x.com", "https://x.com/home", true },
        { "Example.ORG", "https://EXAMPLE.org/Page", true },
        { "example.org", "https://example.org./x", true },
        { "www.example.org", "https://example.org/", false },
        { "www.example.org", "https://www.example.org/", true },
        { "example.org", "example.org/x", true },
        { "example.org", "ftp://example.org/file", true },
        { "example.org", "https://user@example.org/", true },
        // Ports: an entry with one takes only that port; the scheme's own port counts as written.
        { "example.org:8080", "http://example.org:8080/a", true },
        { "example.org:8080", "http://example.org/a", false },
        { "example.org:443", "https://example.org/a", true },
        { "example.org", "http://example.org:8080/a", true },
        // Internationalised names compare in their ASCII form.
        { "bücher.de", "https://xn--bcher-kva.de/", true },
        { "xn--bcher-kva.de", "https://shop.bücher.de/", true },
        { "192.168.1.10", "http://192.168.1.10/admin", true },
        { "192.168.1.10", "http://192.168.1.100/admin", false },
    };
    expectEachAlone(cases);
}

TEST(UrlBlacklistTest, AnEntryWithAPathMatchesThatPathAndWhatLiesUnderIt)
{
    const Case cases[] = {
        { "example.org/private", "https://example.org/private", true },
        { "example.org/private", "https://example.org/private/notes", true },
        { "example.org/private", "https://example.org/private?tab=2", true },
        { "example.org/private", "https://example.org/private#top", true },
        { "example.org/private", "https://www.example.org/Private/x", true },
        { "example.org/private", "https://example.org/privateer", false },
        { "example.org/private", "https://example.org/public/private", false },
        { "example.org/private", "https://example.org/", false },
        { "example.org/private", "https://other.org/private", false },
        { "example.org/watch?v=abc", "https://example.org/watch?v=abc&t=10", true },
        { "example.org/watch?v=abc", "https://example.org/watch?v=abcd", false },
        { "example.org/a%20b", "https://example.org/a b/c", true },
        { "example.org/ä", "https://example.org/%C3%A4/x", true },
        { "example.org/dir/", "https://example.org/dir/file", true },
    };
    expectEachAlone(cases);
}

// Forms of a place that browsers open as the place itself, and forms they do not.
const Case formsOfAPlace[] = {
    // The other full stops of Unicode, as browsers read them between labels.
    { "example.org/private", "https://example\u3002org/private", true },
    { "example.org/private", "https://example\uFF0Eorg/private/x", true },
    { "example.org/private", "https://www\uFF61example\uFF61org/private", true },
    // Slashes and dot segments that lead to the same path.
    { "example.org/private", "https://example.org//private", true },
    { "example.org/private", "https://example.org///private/x", true },
    { "example.org/private", "https://example.org/./private", true },
    { "example.org/private", "https://example.org/public/../private", true },
    { "example.org/private", "https://example.org/public/%2E%2e/private", true },
    { "example.org/private", "https://example.org/public/.%2E/private?x=1", true },
    { "example.org/private", "https://example.org/%2e/private", true },
    // A backslash where a slash belongs.
    { "example.org/private", "https://example.org\\private", true },
    { "example.org/private", "https:\\\\example.org\\private\\notes", true },
    // Escapes of plain letters, in the path and in the host.
    { "example.org/private", "https://example.org/%70rivate", true },
    { "example.org/private", "https://example.org/PRI%56ATE/x", true },
    { "example.org/private", "https://ex%61mple.org/private", true },
    // Letter case, a final dot, full-width letters, a port that is the scheme's own, a user,
    // tabs and line breaks (browsers drop them).
    { "example.org/private", "HTTPS://EXAMPLE.ORG/Private", true },
    { "example.org/private", "https://example.org../private", true },
    { "example.org/private", "https://\uFF45\uFF58\uFF41\uFF4D\uFF50\uFF4C\uFF45.org/private", true },
    { "example.org/private", "https://example.org:443/private", true },
    { "example.org/private", "https://someone:secret@example.org/private", true },
    { "example.org/private", "https://exam\tple.org/pri\nvate", true },
    // An address in numbers is the address it names.
    { "127.0.0.1/admin", "http://2130706433/admin", true },
    { "127.0.0.1/admin", "http://0x7f.1/admin", true },
    { "127.0.0.1/admin", "http://0177.0.0.01/admin", true },
    { "127.0.0.1/admin", "http://127.1/admin", true },
    // Names as browsers map them: full-width letters, digits and full stops, a soft hyphen
    // (left out), capitals; and an IPv6 address that maps the blocked IPv4 one.
    { "paypal.com", "https://\uFF50\uFF41\uFF59\uFF50\uFF41\uFF4C\uFF0E\uFF43\uFF4F\uFF4D/x", true },
    { "paypal.com", "https://www\uFF0E\uFF30\uFF41\uFF59\uFF30\uFF41\uFF4C\uFF0E\uFF23\uFF2F\uFF2D", true },
    { "paypal.com", "https://pay\u00ADpal.com/x", true },
    { "paypal.com", "https://pay%C2%ADpal.com/x", true },
    { "127.0.0.1", "http://\uFF11\uFF12\uFF17.\uFF10.\uFF10.\uFF11/x", true },
    { "127.0.0.1", "http://127.0.0.1./x", true },
    { "127.0.0.1", "http://[::ffff:127.0.0.1]/x", true },
    { "127.0.0.1", "http://[::ffff:7f00:1]:8080/x", true },
    { "127.0.0.1/admin", "http://[0:0:0:0:0:FFFF:7F00:0001]/admin", true },
    // A host of one word, named by an entry of that word, in forms that do not hold the word as
    // written: an escaped letter, full-width letters, a soft hyphen; with a port of its own.
    { "intranet", "https://intra%6Eet/x", true },
    { "intranet", "https://\uFF49\uFF4E\uFF54\uFF52\uFF41\uFF4E\uFF45\uFF54/x", true },
    { "intranet", "https://intra\u00ADnet/x", true },
    { "intranet", "https://a.\uFF49\uFF4E\uFF54\uFF52\uFF41\uFF4E\uFF45\uFF54/", true },
    { "localhost:8781", "http:/LOCALHOST:8781/x", true },
    // An entry written in such a form names its place too.
    { "example\u3002org/public/../private", "https://example.org/private/x", true },
    { "https:\\\\EXAMPLE.org\\private\\", "https://example.org/private", true },
    // Places the browser does not open as the blocked one.
    { "example.org/private", "https://example.org/private/../public", false },
    { "example.org/private", "https://example.org/public/private", false },
    { "example.org/private", "https://example.org\\@other.net/private", false },
    { "paypal.com", "https://\uFF50\uFF41\uFF59\uFF50\uFF41\uFF4C\uFF0E\uFF43\uFF4F.net/", false },
    { "paypal.com", "https://paypal.com\u00AD.net/", false },
    { "127.0.0.1", "http://[::127.0.0.1]/x", false },
    { "127.0.0.1", "http://[::ffff:127.0.0.2]/x", false },
    { "127.0.0.1", "http://[::1]/x", false },
    { "example.org/private", "https://other.net\\@example.org/private", false },
    { "example.org/private", "https://example.org.other.net/private", false },
    { "example.org/private", "https://example\u3002org\u3002other.net/private", false },
    { "127.0.0.1/admin", "http://127.0.0.2/admin", false },
    { "127.0.0.1/admin", "http://0x7f.1.1.1/admin", false },
    { "intranet", "https://intra%6Eets/x", false },
    { "localhost:8781", "http://localhost:8782/x", false },
};

TEST(UrlBlacklistTest, EveryFormABrowserOpensAsTheBlockedPlaceIsKeptOut)
{
    expectEachAlone(formsOfAPlace);
}

TEST(UrlBlacklistTest, EntriesOfEarlierVersionsKeepWorking)
{
    const Case cases[] = {
        // Stored with the scheme (its capital letters kept it) or with final slashes.
        { "HTTPS://Example.org", "https://example.org/x", true },
        { "http://example.org///", "https://example.org/x", true },
        { "https://example.org/docs/", "https://example.org/docs/intro", true },
        // A word written into the settings by hand is still looked for anywhere.
        { "bank", "https://mybank.example/login", true },
        { "BANK", "https://www.example.com/?q=banking", true },
        { "bank", "https://banana.example/", false },
        // Other schemes, user names and spaces name no site: the text is looked for as it is.
        { "ftp://files.example", "ftp://files.example/pub", true },
        { "me@mail.example", "https://mail.example/?login=me@mail.example", true },
        { "two words", "https://example.org/two words", true },
    };
    expectEachAlone(cases);
}

TEST(UrlBlacklistTest, AnyMatchingEntryExcludesAndNoEntryExcludesNothing)
{
    const QStringList entries { QStringLiteral("a.example"), QStringLiteral("b.example/x"),
        QStringLiteral("word") };
    EXPECT_TRUE(UrlBlacklist::isExcluded(QStringLiteral("https://b.example/x/1"), entries));
    EXPECT_TRUE(UrlBlacklist::isExcluded(QStringLiteral("https://sub.a.example/"), entries));
    EXPECT_TRUE(UrlBlacklist::isExcluded(QStringLiteral("https://c.example/wordy"), entries));
    EXPECT_FALSE(UrlBlacklist::isExcluded(QStringLiteral("https://b.example/y"), entries));
    EXPECT_FALSE(UrlBlacklist::isExcluded(QStringLiteral("https://example.org/"), {}));
    EXPECT_FALSE(UrlBlacklist::isExcluded(QString(), entries));
}

TEST(UrlBlacklistTest, ATextThatIsNoLinkWithAHostIsSearchedForEveryEntry)
{
    // Nothing to read a host from: every entry is looked for in the text, as before, whatever
    // the letters' case.
    const Case cases[] = {
        { "example.org", "notes about example.org", true },
        { "example.org", "notes about other.org", false },
        { "Example.ORG", "notes about example.org", true },
        { "example.org", "Notes about EXAMPLE.org", true },
    };
    expectEachAlone(cases);
}

TEST(UrlBlacklistTest, RandomAndBrokenInputIsHandledAndALinkAlwaysMatchesItself)
{
    const QStringList samples { QStringLiteral("http://"), QStringLiteral("://"), QStringLiteral("[::1]"),
        QStringLiteral("http://[::1]:80/"), QStringLiteral("%%%"), QStringLiteral("example.org:99999"),
        QStringLiteral("a..b"), QStringLiteral("."), QStringLiteral("/"), QStringLiteral("?#") };
    for (const QString &entry : samples) {
        for (const QString &url : samples)
            UrlBlacklist::isExcluded(url, { entry });
        EXPECT_TRUE(UrlBlacklist::isExcluded(entry, { entry })) << entry.toStdString();
    }
    std::srand(7);
    for (int i = 0; i < 2000; ++i) {
        QString entry;
        QString path;
        for (int j = std::rand() % 24; j > 0; --j)
            entry.append(QChar(char16_t(32 + std::rand() % 95)));
        for (int j = std::rand() % 40; j > 0; --j)
            path.append(QChar(char16_t(32 + std::rand() % 95)));
        const QString url = QStringLiteral("https://") + path;
        UrlBlacklist::isExcluded(url, { entry });
        ASSERT_TRUE(UrlBlacklist::isExcluded(url, { url })) << url.toStdString();
    }
}

} // namespace
