#pragma once
// A window's widgets as the tests reach them: its children by their object
// names. The window may be given as itself, a pointer or a smart pointer to
// it; a missing child fails the test.
#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

namespace curavel::test {

namespace parti_dettaglio {
template <typename P>
const QObject *finestra(const P &f)
{
    if constexpr (std::is_pointer_v<P>)
        return f;
    else if constexpr (std::is_base_of_v<QObject, P>)
        return &f;
    else
        return f.get();
}
} // namespace parti_dettaglio

template <typename T, typename P>
T *Parte(const P &f, const char *nome)
{
    T *parte = parti_dettaglio::finestra(f)->template findChild<T *>(QString::fromLatin1(nome));
    EXPECT_NE(parte, nullptr) << nome;
    return parte;
}

} // namespace curavel::test
