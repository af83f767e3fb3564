#ifndef CLIENT_REST_SECRETMASKER_H
#define CLIENT_REST_SECRETMASKER_H

#include <QString>
#include <QStringList>

namespace Rest {

// Hides secrets in a text that is to be logged. Each secret is replaced by "***", as it is and in
// the forms a server may give it back in: escaped for a JSON string once or twice (non-ASCII
// letters, "/", the quote and the characters of markup escaped or not, with hexadecimal digits in
// either case) and percent-encoded. Letter case counts, so that text which merely resembles a
// secret stays as it is.
class SecretMasker
{
public:
    explicit SecretMasker(const QStringList &secrets);

    QString masked(const QString &text) const;
    // The length of the longest form: a text cut that many characters after a point holds every
    // secret that begins before that point whole.
    int longestForm() const;

private:
    // Longest first, so that no shorter form leaves a piece of a longer one.
    QStringList forms;
};

} // namespace Rest

#endif
