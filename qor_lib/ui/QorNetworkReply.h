#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// The answer to one qor:// request: the bytes of the file its URL names,
// shared with the file cache, or the error "File not found".  Its signals
// come once control is back in the event loop, as the web engine expects of
// a network reply.  Any operation (GET, POST, ...) is answered alike.
class QorNetworkReply : public QNetworkReply
{
    Q_OBJECT
public:
    QorNetworkReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                    QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    void abort() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void Init(const QByteArray& bytes, const wchar_t* mimeType);
    void Error(const QString& message);

    QByteArray m_Bytes;
    qint64 m_Position = 0;
};
