#pragma once

#include <QNetworkAccessManager>

// The access manager of the panels' pages: qor:// requests are answered from
// the UI, commands and application-data folders; any other request goes to
// the stock manager.
class QorNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;
};

// A new manager with that parent; it takes over the old manager's cache,
// cookie jar and proxy when one is given.
QorNetworkAccessManager* CreateQorNetworkAccessManager(QNetworkAccessManager* old, QObject* parent);
