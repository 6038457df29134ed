/*
 * Answers a request from memory: the constructor maps the URL, loads the whole file and schedules
 * the signals, and the engine then pulls the bytes through readData. Either Init or Error runs,
 * once, and each schedules one finished signal. m_Position marks how far m_Bytes has been read;
 * bytesAvailable and readData both rest on it.
 */
#include "ui/QorNetworkReply.h"

#include "ui/ProtocolFileCache.h"
#include "ui/ProtocolUrl.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

QorNetworkReply::QorNetworkReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                                 QObject* parent)
    : QNetworkReply(parent)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    const QString url = request.url().toString();
    std::wstring fileName;
    QByteArray bytes;
    if (!GetProtocolFilename(url.toStdWString(), fileName) || !GetProtocolFile(fileName, bytes))
    {
        Error(QStringLiteral("File not found"));
        return;
    }
    // The panel installs the style sheet itself, as the page's user style sheet.
    if (url.compare(QLatin1String("qor://ui/qor.css"), Qt::CaseInsensitive) == 0)
        bytes.clear();
    Init(bytes, GetMimeType(fileName));
}

void QorNetworkReply::Init(const QByteArray& bytes, const wchar_t* mimeType)
{
    m_Bytes = bytes;
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (mimeType)
        setHeader(QNetworkRequest::ContentTypeHeader, QString::fromWCharArray(mimeType));
    setHeader(QNetworkRequest::ContentLengthHeader, static_cast<quint32>(m_Bytes.size()));
    // The constructor's caller has yet to connect to the signals, so they wait for the event loop.
    // With this as the context, the call is dropped if the reply is deleted first.
    QTimer::singleShot(0, this,
                       [this]
                       {
                           emit metaDataChanged();
                           emit downloadProgress(0, 0);
                           emit readyRead();
                           emit finished();
                       });
}

void QorNetworkReply::Error(const QString& message)
{
    setError(ContentNotFoundError, message);
    QTimer::singleShot(0, this,
                       [this]
                       {
                           emit errorOccurred(ContentNotFoundError);
                           emit finished();
                       });
}

qint64 QorNetworkReply::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + (m_Bytes.size() - m_Position);
}

void QorNetworkReply::abort()
{
    close();
}

qint64 QorNetworkReply::readData(char* data, qint64 maxSize)
{
    // Minus one marks the end of a sequential device, so an empty file gives it on the first read.
    // Ten bytes read four at a time come as 4, 4, 2 and then -1.
    if (m_Position >= m_Bytes.size())
        return -1;
    const qint64 count = std::min<qint64>(m_Bytes.size() - m_Position, maxSize);
    // The engine may ask for nothing into no buffer at all, which memcpy may not be given.
    if (count <= 0)
        return 0;
    std::memcpy(data, m_Bytes.constData() + m_Position, static_cast<size_t>(count));
    m_Position += count;
    return count;
}
