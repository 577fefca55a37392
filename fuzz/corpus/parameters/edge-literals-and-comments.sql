select ':a' x, "b:c" from t -- :d
where e = :e /* :f */ and g = :G and h = :e