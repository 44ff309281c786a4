/*
 * Formats decimal text, timestamps and masked strings for display, using the picture styles that
 * column specs carry. A number is parsed into a sign plus normalised digit strings, so rounding
 * and comparison work digit by digit and no floating point is involved. formatNumber picks a
 * ";"-separated section by sign and zero, and formatWithPicture rounds the value and lays out its
 * digits between a literal prefix and suffix. applyDisplayMask and formatDateTime each walk their
 * pattern one character at a time, apart from the number path.
 */
#include "remote/display_format.h"

#include <QRegularExpression>
#include <QStringList>

namespace pomini::remote {

namespace {

// Zero has both digit strings empty and is never negative, so "-0.00" and "0" parse to the same
// value.
struct Decimal {
    bool negative = false;
    QString intDigits;   // no leading zeros; empty for zero
    QString fracDigits;  // no trailing zeros
};

// Accepts surrounding blanks, an optional sign, digits, and an optional '.' with more digits, with
// at least one digit overall. For example, " -007.50 " gives negative, "7", "5". Input such as
// "1e3", "1,000" and "." is rejected.
bool parseDecimal(const QString& text, Decimal& out) {
    const QString s = text.trimmed();
    qsizetype i = 0;
    out = {};
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) out.negative = s[i++] == '-';
    // The unicode() < 128 tests keep digits to ASCII, since isDigit also accepts other scripts'
    // digits.
    const qsizetype intStart = i;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) ++i;
    QString intPart = s.mid(intStart, i - intStart);
    QString frac;
    if (i < s.size() && s[i] == '.') {
        const qsizetype fracStart = ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) ++i;
        frac = s.mid(fracStart, i - fracStart);
    }
    if (i != s.size() || (intPart.isEmpty() && frac.isEmpty())) return false;
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart[lead] == '0') ++lead;
    out.intDigits = intPart.mid(lead);
    qsizetype end = frac.size();
    while (end > 0 && frac[end - 1] == '0') --end;
    out.fracDigits = frac.left(end);
    if (out.intDigits.isEmpty() && out.fracDigits.isEmpty()) out.negative = false;
    return true;
}

// This is correct only because of normalisation. More integer digits means larger, and
// equal-length digit strings compare lexicographically. Fractions also compare lexicographically
// because trailing zeros are gone, so "5" (0.5) beats "45" (0.45).
int compareMagnitude(const Decimal& a, const Decimal& b) {
    if (a.intDigits.size() != b.intDigits.size())
        return a.intDigits.size() < b.intDigits.size() ? -1 : 1;
    if (int c = a.intDigits.compare(b.intDigits)) return c < 0 ? -1 : 1;
    if (int c = a.fracDigits.compare(b.fracDigits)) return c < 0 ? -1 : 1;
    return 0;
}

// Rounds to `places` decimals, half away from zero.
Decimal roundDecimal(Decimal d, int places) {
    // Short fractions are returned unpadded; formatWithPicture adds the zeros.
    if (d.fracDigits.size() <= places) return d;
    // Only the first dropped digit decides, and rounding the magnitude makes it half away from
    // zero. For example, 2.345 at two places becomes 2.35.
    const bool up = d.fracDigits[places] >= '5';
    QString digits = d.intDigits + d.fracDigits.left(places);
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i < 0)
            digits.prepend('1');
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    // Counting the integer length from the right covers both the carry and an empty integer part,
    // as in 0.996 becoming 1.
    const qsizetype intLen = digits.size() - places;
    Decimal out;
    out.negative = d.negative;
    QString intPart = digits.left(intLen);
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart[lead] == '0') ++lead;
    out.intDigits = intPart.mid(lead);
    QString frac = digits.mid(intLen);
    qsizetype end = frac.size();
    while (end > 0 && frac[end - 1] == '0') --end;
    out.fracDigits = frac.left(end);
    // A value that rounds to zero loses its sign, so -0.004 at two places prints "0.00", not
    // "-0.00".
    if (out.intDigits.isEmpty() && out.fracDigits.isEmpty()) out.negative = false;
    return out;
}

// ',' and '.' count as placeholders so they fall inside the picture body, not the literals.
bool isPlaceholder(QChar c) { return c == '0' || c == '#' || c == ',' || c == '.'; }

// A ';' inside quotes stays in its section. Quotes are kept for literalText to strip, and there is
// always at least one section.
QStringList splitSections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            current += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            current += c;
        } else if (c == ';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// Quote characters are dropped. An unclosed quote makes the rest literal.
QString literalText(const QString& part) {
    QString out;
    QChar quote;
    for (QChar c : part) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

QString formatWithPicture(const Decimal& value, const QString& picture, bool showSign) {
    // The picture is the span from the first to the last placeholder outside quotes.
    qsizetype first = -1, last = -1;
    QChar quote;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (isPlaceholder(c)) {
            if (first < 0) first = i;
            last = i;
        }
    }
    // A picture without placeholders prints only its literals, and the value is dropped.
    if (first < 0) return literalText(picture);
    const QString prefix = literalText(picture.left(first));
    const QString suffix = literalText(picture.mid(last + 1));
    const QString body = picture.mid(first, last - first + 1);

    const qsizetype point = body.indexOf('.');
    const QString intPic = point < 0 ? body : body.left(point);
    const QString fracPic = point < 0 ? QString() : body.mid(point + 1);
    const bool thousands = intPic.contains(',');
    // Integer digits are forced only from the first '0' onward. "#,##0" always shows a digit,
    // while "#.##" shows 0.5 as ".5".
    const qsizetype firstZero = intPic.indexOf('0');
    int minInt = 0;
    if (firstZero >= 0)
        for (qsizetype i = firstZero; i < intPic.size(); ++i)
            if (intPic[i] == '0' || intPic[i] == '#') ++minInt;
    int maxFrac = 0, minFrac = 0;
    for (qsizetype i = 0; i < fracPic.size(); ++i) {
        if (fracPic[i] == '0' || fracPic[i] == '#') ++maxFrac;
        // Zeros up to the last '0' in the fraction are forced. With "0.0#", 1 prints "1.0", 1.5
        // prints "1.5" and 1.234 prints "1.23".
        if (fracPic[i] == '0') minFrac = maxFrac;
    }

    const Decimal r = roundDecimal(value, maxFrac);
    QString intDigits = r.intDigits;
    while (intDigits.size() < minInt) intDigits.prepend('0');
    if (thousands) {
        // Only the presence of a ',' matters, not where it sits. Groups of three are counted from
        // the right, so "1234567" becomes "1,234,567".
        for (qsizetype i = intDigits.size() - 3; i > 0; i -= 3) intDigits.insert(i, ',');
    }
    QString frac = r.fracDigits;
    while (frac.size() < minFrac) frac += '0';

    QString out = intDigits;
    if (!frac.isEmpty()) out += '.' + frac;
    // Only the first section prints '-'; a negative section's literals carry any sign of their
    // own.
    if (showSign && r.negative) out.prepend('-');
    return prefix + out + suffix;
}

}  // namespace

bool isDecimalText(const QString& text) {
    Decimal d;
    return parseDecimal(text, d);
}

// Returns -1, 0 or 1. Text that is not a decimal sorts after every decimal, and two such texts
// compare as plain strings.
int compareDecimal(const QString& a, const QString& b) {
    Decimal da, db;
    const bool okA = parseDecimal(a, da);
    const bool okB = parseDecimal(b, db);
    if (!okA || !okB) {
        if (okA != okB) return okA ? -1 : 1;
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (da.negative != db.negative) return da.negative ? -1 : 1;
    const int m = compareMagnitude(da, db);
    // Negative magnitudes reverse, so -3 sorts after -12.
    return da.negative ? -m : m;
}

// Unparseable text or an empty format comes back unchanged. The zero test runs before rounding, so
// 0.004 with "0.00;;-" uses the first section and prints "0.00". A negative value with "0;(0)"
// prints "(5)" for -5.
QString formatNumber(const QString& decimalText, const QString& format) {
    Decimal d;
    if (format.isEmpty() || !parseDecimal(decimalText, d)) return decimalText;
    const QStringList sections = splitSections(format);
    const bool zero = d.intDigits.isEmpty() && d.fracDigits.isEmpty();
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        return formatWithPicture(d, sections[2], false);
    if (d.negative && sections.size() >= 2 && !sections[1].isEmpty())
        return formatWithPicture(d, sections[1], false);
    return formatWithPicture(d, sections[0], true);
}

QString applyDisplayMask(const QString& text, const QString& mask) {
    if (text.isEmpty() || mask.isEmpty()) return text;
    // Strips a trailing ";0" or ";1", with an optional ";" plus one character after it.
    static const QRegularExpression kTail(QStringLiteral(";[01](;.)?$"));
    QString m = mask;
    m.remove(kTail);
    static const QString kPlaces = QStringLiteral("90#AaLlCc");
    QString out;
    qsizetype t = 0;
    // Placeholders copy the next text character as it is, and '*' consumes one but shows '*'.
    // Other or escaped characters are literals that consume a text character only when it matches.
    // Output stops once the text runs out, so "999999-9******" over "1234567890123" gives
    // "123456-7******".
    for (qsizetype i = 0; i < m.size(); ++i) {
        QChar c = m[i];
        if (c == '!' || c == '<' || c == '>') continue;
        bool literal = false;
        if (c == '\\' && i + 1 < m.size()) {
            c = m[++i];
            literal = true;
        }
        if (!literal && kPlaces.contains(c)) {
            if (t >= text.size()) break;
            out += text[t++];
        } else if (!literal && c == '*') {
            if (t >= text.size()) break;
            ++t;
            out += '*';
        } else {
            if (t >= text.size()) break;
            if (text[t] == c) ++t;
            out += c;
        }
    }
    return out;
}

QString formatDateTime(const QDateTime& value, const QString& format) {
    if (!value.isValid()) return {};
    // With no format, Qt's own pattern gives the full date and time.
    if (format.isEmpty()) return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDate d = value.date();
    const QTime t = value.time();
    auto pad = [](int v, qsizetype width) {
        return QStringLiteral("%1").arg(v, static_cast<int>(width), 10, QLatin1Char('0'));
    };
    QString out;
    bool afterHour = false;
    // Letters are case-insensitive and read as runs. Three or more 'y' give four year digits, and
    // fewer give two. Any 'z' run gives three millisecond digits. Unknown runs are copied as they
    // stand.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n].toLower() == c) ++n;
        switch (c.unicode()) {
            case 'y':
                out += n >= 3 ? pad(d.year(), 4) : pad(d.year() % 100, 2);
                break;
            case 'm':
                // 'm' means minutes only right after an hour run, as in "hh:mm"; elsewhere it is
                // the month, so "yyyy-mm-dd hh:mm" holds both.
                out += afterHour ? pad(t.minute(), n >= 2 ? 2 : 1) : pad(d.month(), n >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'd':
                out += pad(d.day(), n >= 2 ? 2 : 1);
                break;
            case 'h':
                out += pad(t.hour(), n >= 2 ? 2 : 1);
                afterHour = true;
                i += n;
                continue;
            case 'n':
                out += pad(t.minute(), n >= 2 ? 2 : 1);
                break;
            case 's':
                out += pad(t.second(), n >= 2 ? 2 : 1);
                break;
            case 'z':
                out += pad(t.msec(), 3);
                break;
            default:
                out += format.mid(i, n);
                // A separator between hour and minutes keeps "mm" as minutes.
                i += n;
                continue;
        }
        afterHour = false;
        i += n;
    }
    return out;
}

}  // namespace pomini::remote
