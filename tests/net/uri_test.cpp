#include "zekovar/net/uri.h"

#include "tests/string_printer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
/// "protocol|host|port|path", or with the error behind it.
String split(String const& uri)
{
    String protocol("old"), host("old"), path("old"), error("old");
    unsigned int port = 77;
    XCode const code = UriUtil::splitUri(uri, protocol, host, port, path, error);
    EXPECT_EQ(code.isErr(), !error.isEmpty());
    String text = listed(protocol, host, port, path);
    return error.isEmpty() ? text : text.concat("|").concat(error);
}

String decoded(String const& text)
{
    String out("old");
    return UriUtil::urlDecode(out, text) ? out : out.concat("!");
}
}

TEST(UriUtil, SplitsWhatHasAHost)
{
    EXPECT_EQ(split("http://[fe80::1]:8080/a/b"), "http|fe80::1|8080|a/b");
    EXPECT_EQ(split("http://host"), "http|host|0|");
    EXPECT_EQ(split("http://host:1/a"), "http|host|1|a");
    EXPECT_EQ(split("ftp://me:secret@host:65535//a@b:1"), "ftp|me:secret@host|65535|/a@b:1");
    EXPECT_EQ(split("x://[::1]"), "x|::1|0|");
    EXPECT_EQ(split("x://[[::1]][/a"), "x|::1|0|a");
    EXPECT_EQ(split("x://a@b@c/d"), "x|a@b@c|0|d");
    EXPECT_EQ(split("x://a@[::1]:5/d"), "x|a@::1|5|d");
    EXPECT_EQ(split("x://h:0x50"), "x|h|80|") << "the port is read as other numbers";
}

TEST(UriUtil, SplitsWhatHasNone)
{
    EXPECT_EQ(split("file:/x"), "file||0|/x");
    EXPECT_EQ(split("file:/"), "file||0|/");
    EXPECT_EQ(split("file:"), "file||0|");
    EXPECT_EQ(split("http://"), "http||0|");
    EXPECT_EQ(split("x://[]/a"), "x||0|/a");
    EXPECT_EQ(split("x://:5/a"), "x||5|/a");
}

TEST(UriUtil, RefusesWithAReason)
{
    for (char const* uri : {"", "host", "/a:b", "[::1]:80", "a[:b"})
        EXPECT_EQ(split(uri), "||0||No Protocol specified in URI") << uri;
    EXPECT_EQ(split("://host"), "||0||URI is invalid as it starts with ':'");
    EXPECT_EQ(split("file:///x"), "file||0||Empty NetPath in URI");
    for (char const* port : {"", "0", "65536", "x", "-1", "4294967376", "-4294967295", "18446744073709551617"})
        EXPECT_EQ(split(String("x://h:").concat(port).concat("/a")), "x||0||Port number in URI is invalid") << port;
    EXPECT_EQ(split("x://host/"), "x|host|0||Empty FilePath in URI");
    EXPECT_EQ(split("mailto:me@host"), "mailto||0||Invalid URI");
    EXPECT_EQ(split(String("x\0://h", 6, 0, 6)), String("x\0|h|0|", 7, 0, 7)) << "a zero is a character like others";
}

TEST(UriUtil, CutsThePathAtItsLastSlash)
{
    for (auto const& [uri, expected] : {std::pair{"x://h/a/b/c", "a/b|c"}, std::pair{"x://h/c", "|c"},
                                        std::pair{"file:/c", "|c"}, std::pair{"x://h/a/", "a|"}, std::pair{"x:", "|"}})
    {
        String text(uri), protocol, host, directory, error;
        unsigned int port = 0;
        EXPECT_EQ(UriUtil::splitUri(text, protocol, host, port, directory, text, error), XCODE_SUCCESS) << uri;
        EXPECT_EQ(listed(directory, text), expected) << uri;
    }
}

TEST(UriUtil, BuildsWhatItSplits)
{
    EXPECT_EQ(UriUtil::buildUri("http", "fe80::1", 80, "x"), "http://[fe80::1]:80/x");
    EXPECT_EQ(UriUtil::buildUri("http", "me@fe80::1", 0, "/x"), "http://me@[fe80::1]/x");
    EXPECT_EQ(UriUtil::buildUri("http", "1.2.3.4", 80, ""), "http://1.2.3.4:80");
    EXPECT_EQ(UriUtil::buildUri("", "", 80, "x"), ":x");
    EXPECT_EQ(UriUtil::buildUri("ftp", "h", 0, "a/b", "c"), "ftp://h/a/b/c");
    EXPECT_EQ(UriUtil::buildUri("file", "", 0, "/a", "c"), "file:/a/c");
    EXPECT_EQ(UriUtil::buildPath("", "c"), "c");
    for (char const* uri : {"http://[fe80::1]:8080/a/b", "http://u@h", "file:/x", "x:", "x://u@[::1]:7/a"})
    {
        String protocol, host, path, error;
        unsigned int port = 0;
        EXPECT_EQ(UriUtil::splitUri(uri, protocol, host, port, path, error), XCODE_SUCCESS);
        EXPECT_EQ(UriUtil::buildUri(protocol, host, port, path), uri);
    }
}

TEST(UriUtil, EncodesEveryByte)
{
    EXPECT_EQ(UriUtil::urlEncodeRfc3986("a b"), "a%20b");
    EXPECT_EQ(UriUtil::urlEncodeHtml5("a b"), "a+b");
    String const lettersAndDigits("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (int byte = 0; byte < 256; byte++)
    {
        char const character = static_cast<char>(byte);
        String const text(&character, 1, 0, 1);
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned int>(byte));
        auto const kept = [&](char const* others)
        { return lettersAndDigits.indexOf(character) >= 0 || String(others).indexOf(character) >= 0; };
        EXPECT_EQ(UriUtil::urlEncodeRfc3986(text), kept("-._~") ? text : String(escape));
        EXPECT_EQ(UriUtil::urlEncodeHtml5(text), kept("-._*") ? text : String(byte == ' ' ? "+" : escape));
    }
}

TEST(UriUtil, DecodedBytesComeBackForEachCharacter)
{
    EXPECT_EQ(decoded("%41"), "AAA");
    EXPECT_EQ(decoded("abc"), "");
    EXPECT_EQ(decoded("x%41b"), "AAAA");
    EXPECT_EQ(decoded("+a%7Eb+"), "  ~~~~ ");
    EXPECT_EQ(decoded("%ff").length(), 3);
    for (char const* text : {"%", "%4", "%4g", "% 4", "%+4", "%0x", "%00", "%-1"})
        EXPECT_EQ(decoded(text), "!") << text;
    EXPECT_EQ(decoded("%41%"), "AAA!") << "what came before the fault stays";
    String text("%42");
    EXPECT_EQ(UriUtil::urlDecode(text, text), XCODE_SUCCESS);
    EXPECT_EQ(text, "BBB");
}
