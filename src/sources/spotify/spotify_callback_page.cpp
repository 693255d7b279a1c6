/*
 * Builds the small HTML pages that end a browser login and wraps them as HTTP responses. Each page
 * function fills a card from the shared templates and sets it in document(); httpMessage() then
 * adds the status line and headers.
 */
#include "sources/spotify/spotify_callback_page.h"

namespace halvane {

namespace {

QString document(const QString& title, const QString& cardStyle, const QString& card)
{
    // One arg() call fills all three places, so a "%1" inside the card text stays as it is;
    // chained calls would replace it.
    return QStringLiteral(
               "<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
               "<body style=\"font-family:-apple-system,sans-serif;display:flex;align-items:center;"
               "justify-content:center;min-height:100vh;margin:0;background:#F7FAFF;color:#0F172A;\">"
               "<div style=\"text-align:center;background:#FFFFFF;padding:36px 48px;border-radius:20px;%2\">%3</div>"
               "</body></html>")
        .arg(title, cardStyle, card);
}

const QString kParagraph = QStringLiteral("<p style=\"margin:0;color:#64748B;\">%1</p>");
const QString kHeading = QStringLiteral("<h1 style=\"margin:0 0 8px 0;\">%1</h1>");

} // namespace

QString SpotifyCallbackPage::successPage()
{
    const QString card = QStringLiteral("<div style=\"font-size:40px;margin-bottom:12px;\">✅</div>")
        + kHeading.arg(QStringLiteral("Spotify 授权成功！"))
        + kParagraph.arg(QStringLiteral("现在可以关闭此标签页，回到 Halvane 浏览你的唱片架。"));
    return document(QStringLiteral("Halvane · Spotify 授权成功"),
                    QStringLiteral("box-shadow:0 12px 32px rgba(15, 23, 42, 0.08);"), card);
}

QString SpotifyCallbackPage::failurePage(const QString& reason)
{
    // The reason can come from the callback's query, so it is escaped before it enters the markup.
    // The single quote, which toHtmlEscaped() leaves alone, is replaced afterwards; done earlier,
    // its "&" would be escaped again.
    QString escaped = reason.toHtmlEscaped();
    escaped.replace(u'\'', QStringLiteral("&#39;"));
    const QString card = kHeading.arg(QStringLiteral("授权未完成")) + kParagraph.arg(QStringLiteral("错误：") + escaped);
    return document(QStringLiteral("Halvane · 授权未完成"), QString(), card);
}

QString SpotifyCallbackPage::notFoundPage()
{
    return document(QStringLiteral("Halvane"), QString(), kParagraph.arg(QStringLiteral("Not Found")));
}

QByteArray SpotifyCallbackPage::httpMessage(const QString& page, const QByteArray& statusLine)
{
    // Content-Length counts bytes, not characters: "错误：" is 3 characters but 9 bytes in UTF-8.
    const QByteArray body = page.toUtf8();
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace halvane
