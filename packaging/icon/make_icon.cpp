// Writes the program's icon: kx48r21.svg and kx48r21-<size>.png for each size
// given. Both come from the one shape table below, so the scalable and the
// pixel icons cannot drift apart (Qt without its SVG module cannot render SVG).
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <numbers>

namespace {
// A gateway box with a serial port and two lights, and an antenna sending waves.
// Coordinates on a 256 x 256 canvas; angles in degrees, counter-clockwise from 3 o'clock.
enum class Kind { Box, Dot, Line, Arc };
struct Shape {
    Kind kind;
    double a, b, c, d; // Box: x y w h; Dot: cx cy r -; Line: x1 y1 x2 y2; Arc: cx cy r span-centre
    double e;          // Box: corner radius; Arc: span; Line: -
    const char* colour;
    double width; // stroke width of lines and arcs
};

constexpr Shape kShapes[] = {
    {Kind::Box, 16, 16, 224, 224, 40, "#1f5f8b", 0}, {Kind::Line, 176, 132, 176, 64, 0, "#f2f4f5", 10},
    {Kind::Dot, 176, 58, 11, 0, 0, "#f2f4f5", 0},    {Kind::Arc, 176, 58, 30, 0, 80, "#8fd3ff", 9},
    {Kind::Arc, 176, 58, 30, 180, 80, "#8fd3ff", 9}, {Kind::Arc, 176, 58, 52, 0, 80, "#8fd3ff", 9},
    {Kind::Arc, 176, 58, 52, 180, 80, "#8fd3ff", 9}, {Kind::Box, 40, 128, 176, 88, 14, "#f2f4f5", 0},
    {Kind::Box, 60, 150, 68, 44, 8, "#2d3e50", 0},   {Kind::Dot, 74, 165, 4.5, 0, 0, "#f2f4f5", 0},
    {Kind::Dot, 87, 165, 4.5, 0, 0, "#f2f4f5", 0},   {Kind::Dot, 100, 165, 4.5, 0, 0, "#f2f4f5", 0},
    {Kind::Dot, 113, 165, 4.5, 0, 0, "#f2f4f5", 0},  {Kind::Dot, 80.5, 180, 4.5, 0, 0, "#f2f4f5", 0},
    {Kind::Dot, 93.5, 180, 4.5, 0, 0, "#f2f4f5", 0}, {Kind::Dot, 106.5, 180, 4.5, 0, 0, "#f2f4f5", 0},
    {Kind::Dot, 168, 162, 9, 0, 0, "#2fb864", 0},    {Kind::Dot, 168, 186, 9, 0, 0, "#f39c12", 0},
};

constexpr double kCanvas = 256;

// Arc end points: SVG draws with y downwards, so counter-clockwise angles go up.
QPointF arcPoint(const Shape& s, double degrees)
{
    const double r = degrees * std::numbers::pi / 180.0;
    return {s.a + s.c * std::cos(r), s.b - s.c * std::sin(r)};
}

QString num(double v) { return QString::number(v, 'g', 6); }

QByteArray svg()
{
    QString out;
    QTextStream t(&out);
    t << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    for (const Shape& s : kShapes) {
        switch (s.kind) {
        case Kind::Box:
            t << "  <rect x=\"" << num(s.a) << "\" y=\"" << num(s.b) << "\" width=\"" << num(s.c) << "\" height=\""
              << num(s.d) << "\" rx=\"" << num(s.e) << "\" fill=\"" << s.colour << "\"/>\n";
            break;
        case Kind::Dot:
            t << "  <circle cx=\"" << num(s.a) << "\" cy=\"" << num(s.b) << "\" r=\"" << num(s.c) << "\" fill=\""
              << s.colour << "\"/>\n";
            break;
        case Kind::Line:
            t << "  <line x1=\"" << num(s.a) << "\" y1=\"" << num(s.b) << "\" x2=\"" << num(s.c) << "\" y2=\""
              << num(s.d) << "\" stroke=\"" << s.colour << "\" stroke-width=\"" << num(s.width)
              << "\" stroke-linecap=\"round\"/>\n";
            break;
        case Kind::Arc: {
            const QPointF from = arcPoint(s, s.d - s.e / 2);
            const QPointF to = arcPoint(s, s.d + s.e / 2);
            // Sweep flag 0: counter-clockwise on the screen, as the angles run.
            t << "  <path d=\"M " << num(from.x()) << " " << num(from.y()) << " A " << num(s.c) << " " << num(s.c)
              << " 0 0 0 " << num(to.x()) << " " << num(to.y()) << "\" fill=\"none\" stroke=\"" << s.colour
              << "\" stroke-width=\"" << num(s.width) << "\" stroke-linecap=\"round\"/>\n";
            break;
        }
        }
    }
    t << "</svg>\n";
    return out.toUtf8();
}

QImage png(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kCanvas, size / kCanvas);
    for (const Shape& s : kShapes) {
        const QColor colour(QString::fromLatin1(s.colour));
        QPen pen(colour, s.width, Qt::SolidLine, Qt::RoundCap);
        switch (s.kind) {
        case Kind::Box:
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(QRectF(s.a, s.b, s.c, s.d), s.e, s.e);
            break;
        case Kind::Dot:
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QPointF(s.a, s.b), s.c, s.c);
            break;
        case Kind::Line:
            p.setPen(pen);
            p.drawLine(QPointF(s.a, s.b), QPointF(s.c, s.d));
            break;
        case Kind::Arc:
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(s.a - s.c, s.b - s.c, 2 * s.c, 2 * s.c), int((s.d - s.e / 2) * 16), int(s.e * 16));
            break;
        }
    }
    p.end();
    return image;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: make_icon OUT_DIR [SIZE...]\n";
        return 2;
    }
    const QString dir = args.first();
    if (!write(dir + QStringLiteral("/kx48r21.svg"), svg())) {
        QTextStream(stderr) << "make_icon: cannot write the SVG icon in " << dir << "\n";
        return 1;
    }
    for (const QString& size : args.mid(1)) {
        const QString path = dir + QStringLiteral("/kx48r21-%1.png").arg(size);
        if (!png(size.toInt()).save(path, "PNG")) {
            QTextStream(stderr) << "make_icon: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
