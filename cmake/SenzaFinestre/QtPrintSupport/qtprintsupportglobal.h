// Found before Qt's own by the targets of the data layer, which build on Qt
// Core alone: every header of QtPrintSupport includes this one first.
#error "Il livello dei dati si compila con il solo Qt Core: qui non entra QtPrintSupport."
