/*
 * Turns a Packet into a JSON object and back. Both directions go parameter by parameter, and a
 * binary parameter that holds a message of its own is handled by recursion. Writing tests whether
 * the plain value would give back the same bytes and adds base64 when it would not; reading
 * therefore lets base64 win over the readable form.
 */
#include "PacketJson.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

QByteArray stringBytes(const QString& text)
{
    return text.toUtf8() + '\0';
}

QByteArray longBytes(qint64 value)
{
    Packet p;
    p.AddLongParam(qint32(value));
    // Copies the four bytes out, as p and its buffer end with this function.
    return QByteArray(p.GetBufferAtIndex(0), 4);
}

QJsonObject paramToJson(const Packet& packet, int i)
{
    const PacketParam& param = packet.m_listParams[i];
    QJsonObject object{{"type", QString::fromUtf8(param.m_strType)}, {"size", param.m_nSize}};
    bool exact = false;
    if (param.m_strType == "string") {
        const QString text = packet.GetStringAtIndex(i);
        object["value"] = text;
        // Encoding the text again and comparing finds what the text form loses: data without a
        // final zero byte, such as the three bytes of abc, never equals the four bytes made here.
        exact = stringBytes(text) == param.m_pData;
    } else if (param.m_strType == "long") {
        object["value"] = packet.GetLongAtIndex(i);
        exact = param.m_pData.size() == 4;
    } else if (param.m_strType == "binary") {
        // Shown decoded when the bytes hold exactly one message; base64 stays the exact form.
        Packet nested;
        try {
            if (nested.FillFromBuffer(param.m_pData, 0) >= param.m_pData.size())
                object["message"] = PacketJson::toJson(nested);
        } catch (const PacketIncompleteException&) {
        }
    }
    // Binary and unknown types arrive with exact still false, so their bytes are written whether
    // or not a nested message was shown.
    if (!exact)
        object["base64"] = QString::fromLatin1(param.m_pData.toBase64());
    return object;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("qvpacket", text);
}

} // namespace

QJsonObject PacketJson::toJson(const Packet& packet)
{
    QJsonArray params;
    for (int i = 0; i < packet.ParamCount(); ++i)
        params.append(paramToJson(packet, i));
    return QJsonObject{
        {"from", packet.m_strFrom},           {"to", packet.m_strTo},
        {"version", packet.m_strVersion},     {"time", packet.m_strTime},
        {"command", packet.m_strCommand},     {"declared_count", packet.m_nDeclaredParamCount},
        {"param_count", packet.ParamCount()}, {"params", params}};
}

std::unique_ptr<Packet> PacketJson::fromJson(const QJsonObject& object, QString& error)
{
    auto packet = std::make_unique<Packet>();
    packet->AddFromField(object["from"].toString());
    packet->AddToField(object["to"].toString());
    packet->m_strVersion = object["version"].toString(packet->m_strVersion);
    packet->AddTimeField(object["time"].toString());
    packet->AddCommandField(object["command"].toString());
    packet->SetQueueStatus(object["queue_status"].toInt(1));
    for (const QJsonValue& value : object["params"].toArray()) {
        const QJsonObject param = value.toObject();
        const QByteArray type = param["type"].toString().toUtf8();
        // An array element that is not an object becomes an empty one, so its type is empty and it
        // is refused here as well.
        if (type.isEmpty() || type.contains(' ') || type.contains('\n')) {
            error = tr("a parameter needs a type word without white space");
            return nullptr;
        }
        QByteArray bytes;
        // Changing only the value in decoded output has no effect while base64 stands beside it.
        if (param.contains("base64")) {
            auto decoded = QByteArray::fromBase64Encoding(param["base64"].toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                error = tr("invalid base64 in a parameter");
                return nullptr;
            }
            bytes = *decoded;
        } else if (type == "string") {
            bytes = stringBytes(param["value"].toString());
        } else if (type == "long") {
            bytes = longBytes(param["value"].toInteger());
        } else if (param["message"].isObject()) {
            // The nested call shares error, so its reason reaches the outermost caller.
            const std::unique_ptr<Packet> nested = fromJson(param["message"].toObject(), error);
            if (!nested)
                return nullptr;
            nested->MakeBuffer(bytes);
        }
        // The size comes from the bytes built above and a size in the JSON is ignored: the string
        // abc gives 4. An unknown type with neither base64 nor message gets 0.
        packet->AddParam(type, qint32(bytes.size()), bytes.constData());
    }
    // The count written may differ from the parameters held: that is what a declared count
    // reproduces.
    if (object.contains("declared_count"))
        packet->m_nParamCount = object["declared_count"].toInt();
    return packet;
}
