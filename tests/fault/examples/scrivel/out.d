out.vel: old
