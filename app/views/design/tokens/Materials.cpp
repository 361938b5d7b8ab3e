/*
 * A material is a surface token resolved for the appearance and given a fixed opacity, while a
 * value outside the enum falls back to the opaque surface.
 */
#include "app/views/design/tokens/Materials.h"

namespace corvanta {

QColor materialColor(Material material, Appearance appearance) {
    switch (material) {
    case Material::thin: return withOpacity(CV::surface().resolved(appearance), 0.6);
    case Material::regular: return withOpacity(CV::surface().resolved(appearance), 0.8);
    case Material::bar: return withOpacity(CV::surfaceRaised().resolved(appearance), 0.85);
    }
    return CV::surface().resolved(appearance);
}

}  // namespace corvanta
