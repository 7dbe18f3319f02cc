#include "zekovar/net/uri.h"

#include "tests/string_printer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
/// "protocol|host|port|path", or with the error behind it.
String split(String const& uri)
{
    String protocol("old"), host("old"), path("old"), error("old");
    unsigned int port = 77;
    bool const valid = UriUtil::splitUri(uri, protocol, host, port, path, error).isSuccess();
    EXPECT_EQ(valid, error.isEmpty());
    String text = listed(protocol, host, port, path);
    return error.isEmpty() ? text : text.concat("|").concat(error);
}

String decoded(String const& text)
{
    String out("old");
    return UriUtil::urlDecode(out, text) ? out : out.concat("!");
}
}

TEST(UriUtil, SplitsWithAndWithoutAHost)
{
    std::istringstream table("http://[fe80::1]:8080/a/b http|fe80::1|8080|a/b http://host http|host|0| "
                             "ftp://me:secret@host:65535//a@b:1 ftp|me:secret@host|65535|/a@b:1 x://h:0x50 x|h|80| "
                             "x://[[::1]][/a x|::1|0|a x://a@b@c/d x|a@b@c|0|d x://a@[::1]:5/d x|a@::1|5|d "
                             "file:/x file||0|/x file: file||0| http:// http||0| x://[]/a x||0|/a x://:5/a x||5|/a");
    for (std::string uri, expected; table >> uri >> expected;)
        EXPECT_EQ(split(uri.c_str()), expected.c_str()) << uri;
}

TEST(UriUtil, RefusesWithAReason)
{
    for (char const* uri : {"", "host", "/a:b", "[::1]:80", "a[:b"})
        EXPECT_EQ(split(uri), "||0||No Protocol specified in URI") << uri;
    EXPECT_EQ(split("://host"), "||0||URI is invalid as it starts with ':'");
    EXPECT_EQ(split("file:///x"), "file||0||Empty NetPath in URI");
    for (char const* port : {"", "0", "65536", "x", "-1", "4294967376", "18446744073709551617"})
        EXPECT_EQ(split(String("x://h:").concat(port).concat("/a")), "x||0||Port number in URI is invalid") << port;
    EXPECT_EQ(split("x://host/"), "x|host|0||Empty FilePath in URI");
    EXPECT_EQ(split("mailto:me@host"), "mailto||0||Invalid URI");
}

TEST(UriUtil, CutsThePathAtItsLastSlash)
{
    std::istringstream table("x://h/a/b/c a/b|c x://h/c |c file:/c |c x://h/a/ a| x: |");
    for (std::string uri, expected; table >> uri >> expected;)
    {
        String text(uri.c_str()), protocol, host, directory, error;
        unsigned int port = 0;
        EXPECT_TRUE(UriUtil::splitUri(text, protocol, host, port, directory, text, error)) << uri;
        EXPECT_EQ(listed(directory, text), expected.c_str()) << uri;
    }
}

TEST(UriUtil, Builds)
{
    EXPECT_EQ(UriUtil::buildUri("http", "fe80::1", 80, "x"), "http://[fe80::1]:80/x");
    EXPECT_EQ(UriUtil::buildUri("http", "me@fe80::1", 0, "/x"), "http://me@[fe80::1]/x");
    EXPECT_EQ(UriUtil::buildUri("http", "u@1.2.3.4", 80, ""), "http://u@1.2.3.4:80");
    EXPECT_EQ(UriUtil::buildUri("", "", 80, "x"), ":x");
    EXPECT_EQ(UriUtil::buildUri("ftp", "h", 0, "a/b", "c"), "ftp://h/a/b/c");
    EXPECT_EQ(UriUtil::buildUri("file", "", 0, "", "c"), "file:c");
}

TEST(UriUtil, EncodesAllButWhatIsKept)
{
    String all;
    for (int byte = 0x1F; byte < 0x81; byte++)
        all += static_cast<char>(byte);
    EXPECT_EQ(UriUtil::urlEncodeRfc3986(all),
              "%1F%20%21%22%23%24%25%26%27%28%29%2A%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40"
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ%5B%5C%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~%7F%80");
    EXPECT_EQ(UriUtil::urlEncodeHtml5("a b~*-._+\xFF"), "a+b%7E*-._%2B%FF");
}

TEST(UriUtil, DecodedBytesComeBackForEachCharacter)
{
    EXPECT_EQ(listed(decoded("%41"), decoded("abc"), decoded("x%41b"), decoded("+a%7Eb+"), decoded("%ff").length()),
              "AAA||AAAA|  ~~~~ |3");
    for (char const* text : {"%", "%4", "%4g", "% 4", "%+4", "%0x", "%00"})
        EXPECT_EQ(decoded(text), "!") << text;
    EXPECT_EQ(decoded("%41%"), "AAA!") << "what came before the fault stays";
}
