// Random and mutated input for the parsers of outside text: the link detector, the
// tracking cleaner, the adult filter, URL components and the clipboard flavour readers.
#include "capture/AdultFilter.h"
#include "capture/LinkDetector.h"
#include "capture/TrackingCleaner.h"
#include "capture/UrlComponents.h"
#include "common/StrictText.h"
#include "platform/Pasteboard.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const QStringList seeds = {
    QStringLiteral("https://example.com/path?a=1&b=2#frag"),
    QStringLiteral("http://user:pass@host.example.co.uk:8080/a/b?utm_source=x&fbclid=y"),
    QStringLiteral("https://l.facebook.com/l.php?u=https%3A%2F%2Fexample.org%2F%3Futm_medium%3Dx&h=1"),
    QStringLiteral("https://www.google.com/url?q=https%253A%252F%252Fa.example&url=b"),
    QStringLiteral("https://twitter.com/a/status/1?t=x&s=20#"),
    QStringLiteral("example.com"),
    QStringLiteral("www.b\u00FCcher.de/k\u00E4se?q=\u20AC"),
    QStringLiteral("user@example.com"),
    QStringLiteral("mailto:x@y.z"),
    QStringLiteral("[::1]:80"),
    QStringLiteral("http://[2001:db8::1]/"),
    QStringLiteral("en.wikipedia.org/wiki/A_(b)"),
    QStringLiteral("https://porn.example/"),
};

// Pieces that steer mutations to the corners: delimiters, escapes, brackets, non-ASCII,
// broken surrogates, separators of every kind.
const QStringList pieces = {
    "%",
    "%2",
    "%25",
    "%zz",
    "%C3",
    "%FF",
    "?",
    "#",
    "&",
    "=",
    "&&",
    "//",
    ":",
    "@",
    "[",
    "]",
    "(",
    ")",
    ".",
    "..",
    " ",
    "\t",
    "\n",
    "\r\n",
    "utm_",
    "UTM_x=1",
    "fbclid",
    "u=",
    "q=",
    "l.php",
    "xn--",
    "\u00E9",
    "\u200B",
    "\uFFFF",
    QString(QChar(0xD800)),
    QString(QChar(0xDC00)),
    "\U0001F600",
    "https://",
    "http:",
    "chrome-extension://",
    "*",
};

QString mutate(QString text, std::mt19937 &random)
{
    std::uniform_int_distribution<int> operation(0, 4);
    const int steps = std::uniform_int_distribution<int>(1, 6)(random);
    for (int step = 0; step < steps; ++step) {
        const qsizetype at
            = text.isEmpty() ? 0 : std::uniform_int_distribution<qsizetype>(0, text.size())(random);
        switch (operation(random)) {
        case 0:
            text.insert(at, pieces[std::uniform_int_distribution<qsizetype>(0, pieces.size() - 1)(random)]);
            break;
        case 1:
            text.remove(at, std::uniform_int_distribution<int>(1, 4)(random));
            break;
        case 2:
            text.truncate(at);
            break;
        case 3:
            text.insert(at, QChar(char16_t(std::uniform_int_distribution<int>(0, 0xFFFF)(random))));
            break;
        default:
            text += seeds[std::uniform_int_distribution<qsizetype>(0, seeds.size() - 1)(random)];
            break;
        }
    }
    return text;
}

QList<QString> corpus()
{
    std::mt19937 random(20240611);
    QList<QString> inputs = seeds;
    for (int i = 0; i < 4000; ++i)
        inputs.append(mutate(seeds[i % seeds.size()], random));
    return inputs;
}

} // namespace

TEST(CaptureRobustnessTest, LinkDetectorAnswersOnlyWithWebLinksAsWrittenThatEncodeValidly)
{
    for (const QString &input : corpus()) {
        const std::optional<QString> link = LinkDetector::linkForText(input);
        if (!link)
            continue;
        // The text itself: at most "http://" put in front, or the scheme's letters made small.
        const qsizetype schemeEnd = link->indexOf(u"://") + 3;
        const bool asWritten = *link == QStringLiteral("http://") + input
            || (input.size() == link->size()
                && input.first(schemeEnd).compare(link->first(schemeEnd), Qt::CaseInsensitive) == 0
                && input.sliced(schemeEnd) == link->sliced(schemeEnd));
        EXPECT_TRUE(asWritten) << input.toStdString() << " came back as " << link->toStdString();
        const std::optional<QString> encoded = LinkDetector::encodedLink(*link);
        ASSERT_TRUE(encoded) << link->toStdString();
        const std::optional<UrlComponents> url = UrlComponents::parse(*encoded);
        ASSERT_TRUE(url) << encoded->toStdString();
        EXPECT_TRUE(url->scheme == u"http" || url->scheme == u"https") << link->toStdString();
        EXPECT_TRUE(url->host && !url->host->isEmpty()) << link->toStdString();
        EXPECT_FALSE(input.contains(u' ')) << "a sentence is no link: " << input.toStdString();
    }
}

TEST(CaptureRobustnessTest, CleanerKeepsWhatItDoesNotCleanByteForByte)
{
    int unchanged = 0;
    for (const QString &input : corpus()) {
        const QString cleaned = TrackingCleaner::cleanURL(input);
        const std::optional<UrlComponents> url
            = UrlComponents::parse(input, UrlComponents::Reading::asWritten);
        if (!url) {
            EXPECT_EQ(cleaned, input) << "no URL even as written: returned as given";
            continue;
        }
        const QString host = url->host ? url->host->toLower() : QString();
        const QList<UrlComponents::QueryItem> items = url->queryItems();
        const bool tracked
            = std::any_of(items.begin(), items.end(), [&](const UrlComponents::QueryItem &item) {
                  return TrackingCleaner::shouldRemove(item.name, host);
              });
        const bool emptyFragment = url->fragment && url->fragment->isEmpty();
        const bool redirect = host.contains(u"facebook.com") || host.contains(u"instagram.com")
            || host.contains(u"google.com");
        if (!tracked && !emptyFragment && !redirect) {
            EXPECT_EQ(cleaned, input);
            ++unchanged;
        } else if (!redirect) {
            // Cleaning only removes: the result is shorter, still a URL, and clean.
            EXPECT_LT(cleaned.size(), input.size()) << input.toStdString();
            EXPECT_TRUE(UrlComponents::parse(cleaned, UrlComponents::Reading::asWritten))
                << cleaned.toStdString();
            EXPECT_EQ(TrackingCleaner::cleanURL(cleaned), cleaned) << input.toStdString();
        }
    }
    EXPECT_GT(unchanged, 100) << "the corpus reaches the unchanged path";
}

TEST(CaptureRobustnessTest, AdultFilterAndHostsNeverFail)
{
    for (const QString &input : corpus()) {
        const std::optional<QString> host = AdultFilter::extractHost(input);
        if (host) {
            EXPECT_FALSE(host->isEmpty());
            EXPECT_FALSE(host->contains(u'/')) << input.toStdString();
            // The domain is made of the host's last labels.
            const QString domain = AdultFilter::registrableDomain(*host);
            const QStringList hostLabels = host->split(u'.', Qt::SkipEmptyParts);
            const QStringList domainLabels = domain.split(u'.', Qt::SkipEmptyParts);
            if (hostLabels.size() >= 2) {
                EXPECT_LE(domainLabels.size(), 3);
                EXPECT_EQ(hostLabels.mid(hostLabels.size() - domainLabels.size()), domainLabels)
                    << host->toStdString();
            } else {
                EXPECT_EQ(domain, *host);
            }
        }
        const bool adult = AdultFilter::isAdultURL(input);
        EXPECT_EQ(adult, AdultFilter::isAdultURL(input)) << "same answer each time";
        if (!host) {
            EXPECT_FALSE(adult);
        }
    }
}

TEST(CaptureRobustnessTest, FlavourReadersTakeAnyBytes)
{
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes(std::uniform_int_distribution<int>(0, 64)(random), '\0');
        for (char &byte : bytes)
            byte = char(std::uniform_int_distribution<int>(0, 255)(random));
        if (i % 3 == 0)
            bytes.prepend(i % 2 ? "file:///tmp/x\n" : "copy\nfile:///");
        PasteboardData::decodeText(bytes, PasteboardType::plainText);
        PasteboardData::decodeText(bytes, PasteboardType::mozillaUrl);
        for (const QUrl &url : PasteboardData::parseUriList(bytes))
            EXPECT_TRUE(url.isValid());
        PasteboardData::parseGnomeCopiedFiles(bytes);
        if (const std::optional<QColor> color = PasteboardData::decodeColor(bytes)) {
            EXPECT_TRUE(color->isValid());
        }
        UrlComponents::parse(QString::fromUtf8(bytes));
        StrictText::removingPercentEncoding(QString::fromLatin1(bytes));
    }
}
