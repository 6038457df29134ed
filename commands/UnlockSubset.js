// UnlockSubset: shows only the locked objects; the ones clicked are unlocked, every one when none is.
qor.geometryDatabase.unlockSubset();
