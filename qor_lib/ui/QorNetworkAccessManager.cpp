#include "ui/QorNetworkAccessManager.h"

#include "ui/QorNetworkReply.h"

#include <QNetworkCookieJar>
#include <QNetworkProxy>

QNetworkReply* QorNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                      QIODevice* outgoingData)
{
    if (request.url().scheme() == QLatin1String("qor"))
        return new QorNetworkReply(operation, request, this);
    return QNetworkAccessManager::createRequest(operation, request, outgoingData);
}

QorNetworkAccessManager* CreateQorNetworkAccessManager(QNetworkAccessManager* old, QObject* parent)
{
    auto* manager = new QorNetworkAccessManager(parent);
    if (old)
    {
        // Both setters make the new manager the owner.  A proxy factory cannot
        // be shared: each manager deletes its own.
        manager->setCache(old->cache());
        manager->setCookieJar(old->cookieJar());
        manager->setProxy(old->proxy());
    }
    return manager;
}
