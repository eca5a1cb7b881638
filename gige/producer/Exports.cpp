// The entry points live in kdgev_objects, linked whole into the producer.
