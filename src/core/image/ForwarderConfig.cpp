/*
 * Builds, line by line, a JSON text with C-style comments that configures an SX130x packet
 * forwarder from the gateway parameters. Forwarder_Config_Lines first checks three numeric fields,
 * then maps RF_Band to a band and drives a Writer through fixed sections. Within SX130x_conf,
 * sx1261, radios and channels write the parts that depend on the band. storedConfig joins the
 * finished lines into stored bytes. Commas between members are written by hand, so the last member
 * of each object or list is always written without one.
 */
#include "core/image/ForwarderConfig.h"

#include "core/image/ImageConversions.h"

namespace {
// The values match the RF_Band numbers they are compared with, and they also index gatewayId and
// beaconFreq.
enum Band { EU868 = 0, US915 = 1, KR920 = 2, AS923 = 3 };

// A plain decimal number in [0, max], or nothing.
bool decimalNumber(const QString& text, qint64 max, qint64& value)
{
    // At most ten digits keep v within qint64 (9999999999 at most) before the range test; empty
    // text fails.
    if (text.isEmpty() || text.size() > 10)
        return false;
    qint64 v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (v > max)
        return false;
    value = v;
    return true;
}

// Checks one field and gives its normal form in `out`, which is set only on success: "00080" with
// max 65535 gives "80", while "65536" fails with the element name in the message.
Status numberText(const char* element, const QString& text, qint64 max, QString& out)
{
    qint64 v = 0;
    if (!decimalNumber(text, max, v))
        return Status::Fail(
            QStringLiteral("%1 \"%2\" is not a number from 0 to %3").arg(QLatin1String(element), text).arg(max));
    // Written back in its plain form: JSON takes no leading zeros.
    out = QString::number(v);
    return Status::Ok();
}

// Appends to the caller's list with four spaces per indent level; empty() adds a blank line.
class Writer {
public:
    explicit Writer(QStringList& lines)
        : m_lines(lines)
    {
    }
    void operator()(int level, const QString& text) { m_lines << QString(4 * level, QLatin1Char(' ')) + text; }
    void operator()(int level, const char* text) { (*this)(level, QString::fromLatin1(text)); }
    void empty() { m_lines << QString(); }

private:
    QStringList& m_lines;
};

void gainTable(Writer& w, Band band)
{
    // Indexed by step and written as given; table A serves EU868 and US915, table B the other
    // bands.
    static const int idxA[16] = {15, 16, 17, 19, 20, 22, 1, 2, 3, 4, 5, 6, 7, 9, 11, 14};
    static const int idxB[16] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20};
    const bool tableA = band == EU868 || band == US915;
    w(3, "\"tx_gain_lut\": [");
    for (int i = 0; i < 16; ++i) {
        // Sixteen steps cover rf_power 12 to 27. In table A, pa_gain becomes 1 from 18 up; in
        // table B it is always 1. Only the last entry lacks a comma.
        const int power = 12 + i;
        const int paGain = tableA ? (power < 18 ? 0 : 1) : 1;
        const int idx = tableA ? idxA[i] : idxB[i];
        w(4, QStringLiteral("{\"rf_power\": %1, \"pa_gain\": %2, \"pwr_idx\": %3}%4")
                 .arg(power)
                 .arg(paGain)
                 .arg(idx)
                 .arg(i < 15 ? QStringLiteral(",") : QString()));
    }
    w(3, "]");
}

// Called only for EU868 and US915. A listen-before-talk channel list, ten entries with the last
// one lacking a comma, is written only for EU868.
void sx1261(Writer& w, Band band)
{
    w(2, "\"sx1261_conf\": {");
    w(3, "\"spi_path\": \"/dev/spidev0.1\",");
    w(3, "\"rssi_offset\": 0, /* dB */");
    w(3, "\"spectral_scan\": {");
    w(4, "\"enable\": false,");
    // For EU868 the scan starts at the frequency of the first LBT channel below.
    w(4, QStringLiteral("\"freq_start\": %1,").arg(band == EU868 ? 867100000 : 903900000));
    w(4, "\"nb_chan\": 8,");
    w(4, "\"nb_scan\": 2000,");
    w(4, "\"pace_s\": 10");
    w(3, "},");
    w(3, "\"lbt\": {");
    if (band == EU868) {
        struct Chan {
            int freq, bw, scan, transmit;
        };
        static const Chan chans[10] = {
            {867100000, 125000, 128, 400}, {867300000, 125000, 128, 400}, {867500000, 125000, 128, 400},
            {867700000, 125000, 128, 400}, {867900000, 125000, 128, 400}, {868100000, 125000, 128, 400},
            {868300000, 125000, 128, 400}, {868500000, 125000, 128, 400}, {869525000, 125000, 5000, 4000},
            {868300000, 250000, 128, 400},
        };
        w(4, "\"enable\": false,");
        w(4, "\"rssi_target\": -70, /* dBm */");
        w(4, "\"channels\": [ /* 16 channels maximum */");
        for (int i = 0; i < 10; ++i)
            w(5,
              QStringLiteral("{\"freq_hz\": %1, \"bandwidth\": %2, \"scan_time_us\": %3, \"transmit_time_ms\": %4}%5")
                  .arg(chans[i].freq)
                  .arg(chans[i].bw)
                  .arg(chans[i].scan)
                  .arg(chans[i].transmit)
                  .arg(i < 9 ? QStringLiteral(",") : QString()));
        w(4, "]");
    } else {
        w(4, "\"enable\": false /* LBT for 500 Khz channels is not supported */");
    }
    w(3, "}");
    w(2, "},");
}

const char* const kTcomp =
    "\"rssi_tcomp\": {\"coeff_a\": 0, \"coeff_b\": 0, \"coeff_c\": 20.41, \"coeff_d\": 2162.56, \"coeff_e\": 0},";

struct TxRange {
    qint64 min;
    qint64 max;
};

// Only the radio with a transmit range sends, and only it has the gain table.
void radio(Writer& w, Band band, int index, bool haveFreq, qint64 freq, const TxRange* tx)
{
    w(2, QStringLiteral("\"radio_%1\": {").arg(index));
    w(3, "\"enable\": true,");
    w(3, "\"type\": \"SX1250\",");
    // Without a frequency, as for a US915 sub-band outside 1..8, the "freq" member is left out.
    if (haveFreq)
        w(3, QStringLiteral("\"freq\": %1,").arg(freq));
    w(3, "\"rssi_offset\": -215.4,");
    w(3, kTcomp);
    // The gain table closes with "]" and no comma, as the object's last member, just as
    // "tx_enable": false does on the other path.
    if (tx) {
        w(3, "\"tx_enable\": true,");
        w(3, QStringLiteral("\"tx_freq_min\": %1,").arg(tx->min));
        w(3, QStringLiteral("\"tx_freq_max\": %1,").arg(tx->max));
        gainTable(w, band);
    } else {
        w(3, "\"tx_enable\": false");
    }
    w(2, "},");
}

void radios(Writer& w, Band band, uint8_t subBand)
{
    qint64 freq0 = 0, freq1 = 0;
    bool haveFreq = true;
    qint64 txMin = 0, txMax = 0;
    switch (band) {
    case EU868:
        freq0 = 867500000;
        freq1 = 868500000;
        txMin = 863000000;
        txMax = 870000000;
        break;
    case US915:
        // Sub-bands 1..8 lie 1.6 MHz apart: sub-band 2 gives freq0 902700000 + 1600000 = 904300000
        // and freq1 905000000. Any other value, 0 included, drops both frequencies, though the sum
        // is still computed, with subBand - 1 done in int.
        haveFreq = subBand >= 1 && subBand <= 8;
        freq0 = 902700000 + qint64(subBand - 1) * 1600000;
        freq1 = freq0 + 700000;
        txMin = 923000000;
        txMax = 928000000;
        break;
    case KR920:
        freq0 = 922400000;
        freq1 = 923000000;
        txMin = 920900000;
        txMax = 923300000;
        break;
    case AS923:
        freq0 = 923500000;
        freq1 = 924300000;
        txMin = 915000000;
        txMax = 928000000;
        break;
    }

    // tx outlives both radio calls, so passing its address is enough.
    const TxRange tx{txMin, txMax};
    radio(w, band, 0, haveFreq, freq0, &tx);
    radio(w, band, 1, haveFreq, freq1, nullptr);
}

void channels(Writer& w, Band band)
{
    struct Chan {
        int radio, ifHz;
    };
    static const Chan eu[8] = {{1, -400000}, {1, -200000}, {1, 0},      {0, -400000},
                               {0, -200000}, {0, 0},       {0, 200000}, {0, 400000}};
    static const Chan us[8] = {{0, -400000}, {0, -200000}, {0, 0},      {0, 200000},
                               {1, -300000}, {1, -100000}, {1, 100000}, {1, 300000}};
    static const Chan as[8] = {{0, -300000}, {0, -100000}, {0, 100000}, {0, 300000},
                               {1, -300000}, {1, -100000}, {1, 100000}, {1, 300000}};
    static const char* const usComment[8] = {"903.9", "904.1", "904.3", "904.5", "904.7", "904.9", "905.1", "905.3"};
    static const Chan kr[7] = {{0, -300000}, {0, -100000}, {0, 100000}, {0, 300000},
                               {1, -100000}, {1, 100000},  {1, 300000}};

    // Only EU868 and US915 list spreading factors for all multi-SF channels.
    if (band == EU868 || band == US915)
        w(2, "\"chan_multiSF_All\": {\"spreading_factor_enable\": [ 5, 6, 7, 8, 9, 10, 11, 12 ]},");
    for (int i = 0; i < 8; ++i) {
        QString line;
        // KR920 has seven channels, so the eighth is written disabled and kr is never read at
        // index 7.
        if (band == KR920 && i == 7) {
            line = QStringLiteral("\"chan_multiSF_7\": {\"enable\": false},");
        } else {
            // Each band has its own table of radio and offset; AS923 takes as.
            const Chan c = band == EU868 ? eu[i] : band == US915 ? us[i] : band == KR920 ? kr[i] : as[i];
            line = QStringLiteral("\"chan_multiSF_%1\": {\"enable\": true, \"radio\": %2, \"if\": %3},")
                       .arg(i)
                       .arg(c.radio)
                       .arg(c.ifHz);
        }
        // US915 lines carry the channel's frequency as a trailing comment after the comma.
        if (band == US915)
            line += QStringLiteral(" /* Freq : %1 MHz*/").arg(QLatin1String(usComment[i]));
        w(2, line);
    }

    // Each case ends with chan_FSK and no comma; the caller then closes SX130x_conf.
    switch (band) {
    case EU868:
        w(2, "\"chan_Lora_std\":  {\"enable\": true, \"radio\": 1, \"if\": -200000, \"bandwidth\": 250000, "
             "\"spread_factor\": 7,");
        w(2, "                   \"implicit_hdr\": false, \"implicit_payload_length\": 17, \"implicit_crc_en\": false, "
             "\"implicit_coderate\": 1},");
        w(2, "\"chan_FSK\":       {\"enable\": true, \"radio\": 1, \"if\": 300000, \"bandwidth\": 125000, "
             "\"datarate\": 50000}");
        break;
    case US915:
        w(2, "\"chan_Lora_std\":  {\"enable\": true, \"radio\": 0, \"if\": 300000, \"bandwidth\": 500000, "
             "\"spread_factor\": 8,\t/* Freq : 904.6 MHz*/");
        w(2, "                   \"implicit_hdr\": false, \"implicit_payload_length\": 17, \"implicit_crc_en\": false, "
             "\"implicit_coderate\": 1},");
        w(2, "\"chan_FSK\":       {\"enable\": false, \"radio\": 1, \"if\": 300000, \"bandwidth\": 125000, "
             "\"datarate\": 50000}\t/* Freq : 868.8 MHz*/");
        break;
    case KR920:
    case AS923:
        w(2, "\"chan_Lora_std\":  {\"enable\": false},");
        w(2, "\"chan_FSK\":       {\"enable\": false, \"radio\": 0, \"if\": -600000, \"bandwidth\": 250000, "
             "\"datarate\": 100000}");
        break;
    }
}
} // namespace

QString jsonEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"')
            out += QLatin1String("\\\"");
        else if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (u >= 0x20 && u < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return out;
}

Status Forwarder_Config_Lines(const TLoRaWAN_ParGen& par, uint8_t subBand, QStringList& lines)
{
    QString portUp, portDown, keepAlive;
    // Checked in order, and the first failure ends the call before lines is cleared, so the
    // caller's lines then stay as they were.
    Status st = numberText("LoRaWAN_Server_Port_Up", par.Server_Port_Up, 65535, portUp);
    if (st)
        st = numberText("LoRaWAN_Server_Port_Down", par.Server_Port_Down, 65535, portDown);
    if (st)
        st = numberText("LoRaWAN_KeepAlive_Interval", par.KA_Interval, 2147483647, keepAlive);
    if (!st)
        return st;

    // Any RF_Band other than the US915, KR920 and AS923 numbers is taken as EU868.
    const Band band = par.RF_Band == US915   ? US915
                      : par.RF_Band == KR920 ? KR920
                      : par.RF_Band == AS923 ? AS923
                                             : EU868;
    // AS923 always writes true; other bands insert NetworkType as it stands, unquoted.
    const QString publicFlag = band == AS923 ? QStringLiteral("true") : par.NetworkType;

    lines.clear();
    Writer w(lines);
    w(0, "{");
    w(1, "\"SX130x_conf\": {");
    w(2, "\"com_type\": \"SPI\",");
    w(2, "\"com_path\": \"/dev/spidev0.0\",");
    w(2, QStringLiteral("\"lorawan_public\": %1,").arg(publicFlag));
    w(2, "\"clksrc\": 0,");
    w(2, "\"antenna_gain\": 0, /* antenna gain, in dBi */");
    w(2, "\"full_duplex\": false,");
    w(2, "\"fine_timestamp\": {");
    w(3, "\"enable\": false,");
    w(3, "\"mode\": \"all_sf\" /* high_capacity or all_sf */");
    w(2, "},");
    // The sx1261 block exists only for EU868 and US915; radios and channels follow for every band.
    if (band == EU868 || band == US915)
        sx1261(w, band);
    radios(w, band, subBand);
    channels(w, band);
    w(1, "},");
    // A blank line follows SX130x_conf for every band but EU868.
    if (band != EU868)
        w.empty();

    // Indexed by the band's number: EU868 0, US915 1, KR920 2, AS923 3.
    static const char* const gatewayId[4] = {"DCA632FFFFB3DC2B", "AA555A0000000000", "AA555A0000000000",
                                             "AA555A0000000000"};
    static const int beaconFreq[4] = {869525000, 869525000, 923100000, 923400000};
    w(1, "\"gateway_conf\": {");
    w(2, QStringLiteral("\"gateway_ID\": \"%1\",").arg(QLatin1String(gatewayId[band])));
    w(2, "/* change with default server address/ports */");
    // The server address is the one free text written into a JSON string, so it goes through
    // jsonEscaped; the ports and interval use their checked forms.
    w(2, QStringLiteral("\"server_address\": \"%1\",").arg(jsonEscaped(par.Server_Add)));
    w(2, QStringLiteral("\"serv_port_up\": %1,").arg(portUp));
    w(2, QStringLiteral("\"serv_port_down\": %1,").arg(portDown));
    w(2, "/* adjust the following parameters for your network */");
    w(2, QStringLiteral("\"keepalive_interval\": %1,").arg(keepAlive));
    w(2, "\"stat_interval\": 30,");
    w(2, "\"push_timeout_ms\": 100,");
    w(2, "/* forward only valid packets */");
    w(2, "\"forward_crc_valid\": true,");
    w(2, "\"forward_crc_error\": false,");
    w(2, "\"forward_crc_disabled\": false,");
    w(2, "/* GPS configuration */");
    w(2, "\"gps_tty_path\": \"/dev/ttyS0\",");
    w(2, "/* GPS reference coordinates */");
    w(2, "\"ref_latitude\": 0.0,");
    w(2, "\"ref_longitude\": 0.0,");
    w(2, "\"ref_altitude\": 0,");
    w(2, "/* Beaconing parameters */");
    w(2, band == US915 ? "\"beacon_period\": 0, /* disable class B beacon */" : "\"beacon_period\": 0,");
    w(2, QStringLiteral("\"beacon_freq_hz\": %1,").arg(beaconFreq[band]));
    w(2, "\"beacon_datarate\": 9,");
    w(2, "\"beacon_bw_hz\": 125000,");
    w(2, "\"beacon_power\": 14,");
    w(2, "\"beacon_infodesc\": 0");
    w(1, "},");
    w.empty();
    w(1, "\"debug_conf\": {");
    w(2, "\"ref_payload\": [");
    w(3, "{\"id\": \"0xCAFE1234\"},");
    w(3, "{\"id\": \"0xCAFE2345\"}");
    w(2, "],");
    w(2, "\"log_file\": \"loragw_hal.log\"");
    w(1, "}");
    w(0, "}");
    return Status::Ok();
}

// Writes narrowText's bytes for each line followed by '\n', then a single zero byte that ends the
// whole text.
QByteArray storedConfig(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += narrowText(line);
        out += '\n';
    }
    out += '\0';
    return out;
}
